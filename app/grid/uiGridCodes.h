#pragma once
// The integer code spaces of the result grid. Each space has its own names, because the same
// numbers mean different things in each (114 is the refresh button here, log out elsewhere).

// What the grid shows, set by the screen that uses it.
namespace GridMode {
constexpr int Overview = 1;
constexpr int History = 2;
constexpr int Favourites = 4;
constexpr int Search = 5;
constexpr int Shortlist = 6;
constexpr int Finalized = 7;
constexpr int Analysis = 8;   // the grid is hidden
}

// Row type ids of the grid's items.
namespace GridRowType {
constexpr int Overview = 1;
constexpr int History = 2;
constexpr int Search = 3;   // Search and Favourites
constexpr int Shortlist = 4;
constexpr int Finalized = 5;
// Team sub-rows: the row's own type id plus one of these.
constexpr int HomeTeam = 100;
constexpr int AwayTeam = 200;
// Pseudo items of the fixed frames.
constexpr int Pager = -1;
constexpr int Footer = -4;
}

// Event ids fired by the row, header, pager and footer frames (mostly the firing control's tag).
namespace GridEvent {
constexpr int Focus = 1;
constexpr int Select = 2;
constexpr int Remove = 3;
constexpr int RemoveAll = 4;
constexpr int Print = 5;
constexpr int LineUp = 6;
constexpr int LineDown = 7;
constexpr int Win = 8;    // odds button "1"
constexpr int Draw = 9;   // odds button "X"
constexpr int Lose = 10;  // odds button "2"
constexpr int Help = 12;
constexpr int ShowHome = 13;
constexpr int ShowAway = 14;
constexpr int HideHome = 15;
constexpr int HideAway = 16;
constexpr int Examine = 43;
constexpr int CellDoubleClick = 44;   // also the tag of the cells that report it
// Column-header sort buttons.
constexpr int SortPlayed = 101;   // "Played" or "Plays"
constexpr int SortEvent = 102;
constexpr int SortHome = 103;
constexpr int SortAway = 104;
constexpr int SortWin = 105;
constexpr int SortDraw = 106;
constexpr int SortLose = 107;
constexpr int SortBet = 108;
constexpr int SortOdds = 109;
constexpr int SortClosed = 110;
constexpr int SortResult = 111;
constexpr int SortStake = 112;
constexpr int SortReturn = 113;
// Pager buttons.
constexpr int Refresh = 114;
constexpr int First = 115;
constexpr int Prior = 116;
constexpr int Next = 117;
constexpr int Last = 118;
}

// Codes of the screen's grid callback.
namespace GridCallback {
constexpr int Page = 1;        // PageAction (and maybe SortIndex) set: fetch a page
constexpr int Selected = 2;
constexpr int Remove = 3;
constexpr int RemoveAll = 4;
constexpr int Win = 8;
constexpr int Draw = 9;
constexpr int Lose = 10;
constexpr int Help = 12;
constexpr int TeamLogos = 17;  // sent by the team sub-row itself
constexpr int Examine = 43;
constexpr int Reexamine = 44;
}

// What the next page request asks for.
namespace PageAction {
constexpr int First = 0;
constexpr int Prior = 1;
constexpr int Next = 2;
constexpr int Last = 3;
constexpr int Same = 4;
}

// Sort indexes sent with a page request: 0 none, odd ascending, even descending.
namespace SortIndex {
constexpr int None = 0;
}
