// Rules over the wording of the points' texts, and the texts that the builder
// derives from them.
#pragma once

#include "Sources.h"

namespace cb {

// A Descriptions question of the quiz shows a point's page without its name;
// none of the columns on that page may give the name away. Refuses every
// point column that contains the point's own code ("GB 20") or its pinyin
// name ("Fengchi"), ignoring letter case and blanks.
void checkSelfNaming(const Sources &sources, QList<SourceError> &errors);

// The cautions of a protocol's points that concern pregnancy, deep needling
// over the medulla, the lung or large vessels, or an artery beside the
// point, as condition groups to follow the protocol's own ones: one group per
// kind of caution, listing the points whose `cautions` text warns of it, in
// the order the protocol lists them.
QList<ConditionalGroup> protocolCautions(const Sources &sources, const Protocol &protocol);

// Refuses a protocol's own condition label that is one of the caution
// groups' labels: the item tree keys a protocol's groups by their labels.
void checkProtocolLabels(const Sources &sources, QList<SourceError> &errors);

} // namespace cb
