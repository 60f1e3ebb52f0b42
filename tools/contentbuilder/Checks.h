// Every rule that the builder holds the sources to, in the order the builder
// runs them: first the sources as read, then the charts as drawn, then the
// channels as laid out on the figures. Each check appends one SourceError per
// problem, naming the file, the entry and the rule; the builder writes
// nothing when any check found one. (The rules that only the drawing of an
// overview can find, numbers that crowd each other, are recorded by the
// overview's drawing, Pictures.h.)
#pragma once

#include "Pictures.h"
#include "Sources.h"
#include "Writer.h"

#include <map>

namespace cb {

// The sources as read: names, references between the files, the columns
// that featured points need, a place on a pathway for every channel point,
// no point text that names its own point, no protocol label that the caution
// groups use.
void checkSources(const Sources &sources, QList<SourceError> &errors);

// A drawn chart: every tap area lies inside its picture.
void checkTapAreas(const ChartOutput &chart, QList<SourceError> &errors);

// The channels and extra points laid out on the figures: each point drawn
// where its location text puts it, within half a cun, and inside its
// figure's outline, and hairline nodes on the figure's hairline.
void checkLayouts(const Sources &sources, const std::map<QString, ChannelLayout> &layouts, QList<SourceError> &errors);

} // namespace cb
