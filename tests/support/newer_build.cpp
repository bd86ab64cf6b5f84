// A program that carries a version note one build newer than this one: the update the
// self-update tests offer. Run, it leaves a mark beside itself and ends.
#include <cstdio>
#include <string>

int main(int, char** argv)
{
    const std::string mark = std::string(argv[0]) + ".started";
    if (FILE* f = std::fopen(mark.c_str(), "w")) {
        std::fputs("new\n", f);
        std::fclose(f);
    }
    return 0;
}
