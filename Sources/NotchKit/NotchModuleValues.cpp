/*
 * Picks the glyphs for one side of the notch: it keeps that side's candidates, sorts them best
 * first and cuts the list to the limit.
 */
#include "NotchKit/NotchModuleValues.h"

#include <algorithm>

namespace orvel {

QList<GlyphCandidate> visibleGlyphs(const QList<GlyphCandidate>& candidates, NotchGlyph::Side side,
                                    int limit) {
    if (limit < 1) {
        return {};
    }
    QList<GlyphCandidate> sided;
    for (const GlyphCandidate& candidate : candidates) {
        if (candidate.side == side) {
            sided.append(candidate);
        }
    }
    // An ambient glyph that wants attention goes ahead of a userInitiated one that does not, since
    // priority is compared only when both agree on attention.
    std::stable_sort(sided.begin(), sided.end(),
                     [](const GlyphCandidate& a, const GlyphCandidate& b) {
                         if (a.wantsAttention != b.wantsAttention) {
                             return a.wantsAttention;
                         }
                         if (a.priority == b.priority) {
                             return a.order < b.order;
                         }
                         // Greater than zero puts the heavier priority first, so 800 precedes 600.
                         return comparePriority(a.priority, b.priority) > 0;
                     });
    if (sided.size() > limit) {
        sided.resize(limit);
    }
    return sided;
}

} // namespace orvel
