// Starts a program on the X display and tells, in milliseconds from its start, when its first
// top-level window was mapped and when the first drawing reached that window (X Damage); then
// stops the program. The measure is taken from outside, so that any two programs started the
// same way are measured the same way.
//
//   paint_watch [--timeout MS] -- PROGRAM [ARGUMENT...]
//   prints: mapped <ms> painted <ms>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Windows smaller than this are the toolkit's helpers (selection owners, leaders), never the
// program's window.
constexpr int LeastSide = 32;

void Stop(pid_t group)
{
    kill(-group, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(group, nullptr, WNOHANG) == group)
            return;
        usleep(10000);
    }
    kill(-group, SIGKILL);
    waitpid(group, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    int timeoutMs = 30000;
    int first = 1;
    for (; first < argc; ++first) {
        if (!std::strcmp(argv[first], "--timeout") && first + 1 < argc)
            timeoutMs = std::atoi(argv[++first]);
        else if (!std::strcmp(argv[first], "--")) {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: paint_watch [--timeout MS] -- PROGRAM [ARGUMENT...]\n");
        return 2;
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "paint_watch: no X display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present) {
        std::fprintf(stderr, "paint_watch: the X server has no Damage extension\n");
        return 2;
    }
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const int damageNotify = ext->first_event + XCB_DAMAGE_NOTIFY;

    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    // The selection is in force before the program starts.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        setpgid(0, 0);
        execvp(argv[first], argv + first);
        std::perror("paint_watch: exec");
        _exit(127);
    }
    setpgid(pid, pid);

    std::set<xcb_window_t> watched, mapped;
    double mappedAt = -1, paintedAt = -1;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (paintedAt < 0) {
        const double left = start + timeoutMs - NowMs();
        if (left <= 0 || waitpid(pid, nullptr, WNOHANG) == pid)
            break;
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            poll(&fd, 1, int(left) + 1);
            continue;
        }
        const int type = e->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* ce = reinterpret_cast<xcb_create_notify_event_t*>(e);
            if (ce->parent == root && ce->width >= LeastSide && ce->height >= LeastSide) {
                // Watched from its creation: the first drawing cannot slip by.
                xcb_damage_create(c, xcb_generate_id(c), ce->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                watched.insert(ce->window);
                xcb_flush(c);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            auto* me = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (watched.count(me->window)) {
                mapped.insert(me->window);
                if (mappedAt < 0)
                    mappedAt = NowMs() - start;
            }
        } else if (type == damageNotify) {
            auto* de = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            if (mapped.count(de->drawable))
                paintedAt = NowMs() - start;
            else {
                // Drawn before it was shown: wait for the next drawing.
                xcb_damage_subtract(c, de->damage, XCB_NONE, XCB_NONE);
                xcb_flush(c);
            }
        }
        free(e);
    }
    Stop(pid);
    xcb_disconnect(c);
    if (paintedAt < 0) {
        std::fprintf(stderr, "paint_watch: no window was painted\n");
        return 1;
    }
    std::printf("mapped %.1f painted %.1f\n", mappedAt, paintedAt);
    return 0;
}
