// The texts that the builder derives from the points' texts: the caution
// groups of the protocols. The rule on their labels runs with the other
// checks of the sources (Checks.h).
#pragma once

#include "Sources.h"

namespace cb {

// The cautions of a protocol's points that concern pregnancy, deep needling
// over the medulla, the spinal cord, the lung, the heart, the kidney or large
// vessels, the eye, or an artery beside the point, as condition groups to follow the protocol's own ones: one group per
// kind of caution, listing the points whose `cautions` text warns of it, in
// the order the protocol lists them.
QList<ConditionalGroup> protocolCautions(const Sources &sources, const Protocol &protocol);

// Refuses a protocol's own condition label that is one of the caution
// groups' labels: the item tree keys a protocol's groups by their labels.
void checkProtocolLabels(const Sources &sources, QList<SourceError> &errors);

} // namespace cb
