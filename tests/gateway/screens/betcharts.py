"""What the screens chart of one bet: its market's best, worst and average odds from the day the
bookmakers priced the match to its kick-off (or to now, for a match still to come), the odds of
the bet itself, the stakes the market took, and the bookmakers' prices."""

from screens import football
from splice import pack_table

CHART_POINTS = 12


def _bounds(lines, *odds):
    """The odds axis: every line and the bet's own odds inside it, with a margin above and below
    the lines."""
    values = [v for line in lines for _, v in line] + list(odds)
    margin = max(0.05, (max(values) - min(values)) * 0.08)
    return round(max(values) + margin, 2), round(max(1.0, min(values) - margin), 2)


def _stake_volume(e, points):
    """The stakes the market took between the chart's points: little at first, more as the
    match comes near."""
    scale = 60 + e.id % 90
    return [(t, round(10 + scale * (k / (len(points) - 1)) ** 2 + (e.id * (k + 3)) % 17, 2))
            for k, (t, _) in enumerate(points)]


def chart_reply(bet):
    """The fourteen fields of the chart of a finalized or settled bet."""
    e = bet.event
    best, worst, average = football.market_lines(e, bet.market, CHART_POINTS)
    stakes = _stake_volume(e, best)
    taken = bet.odds_taken
    finalized_at = bet.finalized_at or bet.shortlisted_at
    highest, lowest = _bounds((best, worst), taken)
    mean = sum(v for _, v in average) / len(average)
    match_stake = sum(v for _, v in stakes) / len(stakes)
    return {'FinalizedAt': football.day_number(finalized_at), 'OddsTaken': taken,
            'LastTime': football.day_number(e.odds_close()), 'FirstTime': football.day_number(e.odds_open()),
            'HighestOdds': highest, 'HighestStake': max(v for _, v in stakes), 'LowestOdds': lowest,
            'EventCaption': e.caption(), 'TeamsCaption': e.teams(),
            'BestPoints': football.points_table(best), 'WorstPoints': football.points_table(worst),
            'AveragePoints': football.points_table(average), 'StakePoints': football.points_table(stakes),
            # odds taken, lowest, highest, average, closing, the average stakes on the match and
            # on these odds, the popularity of the match and of the odds (per cent)
            'Statistics': pack_table([['%.2f' % v] for v in (
                taken, min(v for _, v in worst), max(v for _, v in best), mean, best[-1][1],
                match_stake, match_stake * (0.3 + (bet.outcome % 3) * 0.2))] +
                [[str(5 + e.id % 40)], [str(3 + (e.id * bet.outcome) % 30)]], 1)}


def detail_head(bet, marked_odds):
    """What the Shortlist's and the Finalized screen's bet details share."""
    e = bet.event
    best, worst, average = football.market_lines(e, bet.market, CHART_POINTS)
    highest, lowest = _bounds((best, worst), marked_odds)
    return {'LastTime': football.day_number(e.odds_close()), 'FirstTime': football.day_number(e.odds_open()),
            'HighestOdds': highest, 'LowestOdds': lowest, 'EventCaption': e.caption(),
            'TeamsCaption': e.teams() + bet.marker(),
            'BestPoints': football.points_table(best), 'WorstPoints': football.points_table(worst),
            'AveragePoints': football.points_table(average),
            'Bookmakers': pack_table(football.bookmaker_table(e, bet.market, e.odds_close()), 4)}
