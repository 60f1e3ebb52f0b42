#include "Texts.h"

#include <QRegularExpression>

namespace cb {

namespace {

// The kinds of caution that a protocol lists, in the order it lists them.
enum class Caution { AvoidInPregnancy, CareInPregnancy, Lung, LargeVessels };
constexpr Caution AllCautions[] = {Caution::AvoidInPregnancy, Caution::CareInPregnancy, Caution::Lung,
                                   Caution::LargeVessels};

QString cautionLabel(Caution kind) {
    switch (kind) {
    case Caution::AvoidInPregnancy:
        return QStringLiteral("Avoid in pregnancy");
    case Caution::CareInPregnancy:
        return QStringLiteral("Use care in pregnancy");
    case Caution::Lung:
        return QStringLiteral("Lung below: not deep");
    case Caution::LargeVessels:
        return QStringLiteral("Large vessels: not deep");
    }
    return {};
}

int bit(Caution kind) { return 1 << int(kind); }

// The kinds that a point's cautions text names, as bits.
int cautionsOf(const QString &cautions) {
    static const QRegularExpression clauseEnd(QStringLiteral("[.;]"));
    static const QRegularExpression pregnancy(QStringLiteral("pregnan"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression forbidden(
        QStringLiteral("\\b(contraindicated|avoid|avoided|do not|never|forbid|forbids)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lung(QStringLiteral("\\b(lungs?|pneumothorax|pleura)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression largeVessels(
        QStringLiteral("\\b(carotid|jugular|subclavian|femoral|axillary artery|brachial artery|popliteal|"
                       "vertebral artery|aorta|great vessels|large vessels)\\b"),
        QRegularExpression::CaseInsensitiveOption);

    int kinds = 0;
    bool inPregnancy = false, avoidInPregnancy = false;
    // "Contraindicated in pregnancy" and "use care in pregnancy" are told
    // apart within the clause that speaks of pregnancy.
    for (const QString &clause : cautions.split(clauseEnd)) {
        if (!clause.contains(pregnancy))
            continue;
        inPregnancy = true;
        avoidInPregnancy = avoidInPregnancy || clause.contains(forbidden);
    }
    if (inPregnancy)
        kinds |= bit(avoidInPregnancy ? Caution::AvoidInPregnancy : Caution::CareInPregnancy);
    if (cautions.contains(lung))
        kinds |= bit(Caution::Lung);
    if (cautions.contains(largeVessels))
        kinds |= bit(Caution::LargeVessels);
    return kinds;
}

} // namespace

void checkProtocolLabels(const Sources &sources, QList<SourceError> &errors) {
    for (const Protocol &protocol : sources.protocols)
        for (const ConditionalGroup &group : protocol.conditional)
            for (const Caution kind : AllCautions)
                if (group.label == cautionLabel(kind))
                    errors.append({QStringLiteral("protocols.json"), protocol.condition,
                                   QStringLiteral("the label \"%1\" is the builder's own label for the cautions of "
                                                  "the protocol's points")
                                       .arg(group.label)});
}

QList<ConditionalGroup> protocolCautions(const Sources &sources, const Protocol &protocol) {
    const QMap<QString, const PointRow *> points = pointsByName(sources);

    QStringList names = protocol.primary + protocol.secondary;
    for (const ConditionalGroup &group : protocol.conditional)
        names += group.points;
    names.removeDuplicates();

    QList<ConditionalGroup> groups;
    for (const Caution kind : AllCautions) {
        ConditionalGroup group{cautionLabel(kind), {}};
        for (const QString &name : names)
            if (const PointRow *row = points.value(name); row && (cautionsOf(row->cautions) & bit(kind)))
                group.points << name;
        if (!group.points.isEmpty())
            groups << group;
    }
    return groups;
}

} // namespace cb
