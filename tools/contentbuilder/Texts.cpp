#include "Texts.h"

#include <QRegularExpression>

namespace cb {

namespace {

// The kinds of caution that a protocol lists, in the order it lists them.
enum class Caution {
    AvoidInPregnancy,
    CareInPregnancy,
    Medulla,
    SpinalCord,
    Lung,
    Heart,
    Kidney,
    Eye,
    LargeVessels,
    Artery
};
constexpr Caution AllCautions[] = {Caution::AvoidInPregnancy,
                                   Caution::CareInPregnancy,
                                   Caution::Medulla,
                                   Caution::SpinalCord,
                                   Caution::Lung,
                                   Caution::Heart,
                                   Caution::Kidney,
                                   Caution::Eye,
                                   Caution::LargeVessels,
                                   Caution::Artery};

QString cautionLabel(Caution kind) {
    switch (kind) {
    case Caution::AvoidInPregnancy:
        return QStringLiteral("Avoid in pregnancy");
    case Caution::CareInPregnancy:
        return QStringLiteral("Use care in pregnancy");
    case Caution::Medulla:
        return QStringLiteral("Medulla below: not deep");
    case Caution::SpinalCord:
        return QStringLiteral("Spinal cord below: not deep");
    case Caution::Lung:
        return QStringLiteral("Lung below: not deep");
    case Caution::Heart:
        return QStringLiteral("Heart below: not deep");
    case Caution::Kidney:
        return QStringLiteral("Kidney below: not deep");
    case Caution::Eye:
        return QStringLiteral("Eye near: take care");
    case Caution::LargeVessels:
        return QStringLiteral("Large vessels: not deep");
    case Caution::Artery:
        return QStringLiteral("Artery near: palpate first");
    }
    return {};
}

int bit(Caution kind) { return 1 << int(kind); }

QRegularExpression words(const char *alternatives) {
    return QRegularExpression(QStringLiteral("\\b(%1)\\b").arg(QLatin1String(alternatives)),
                              QRegularExpression::CaseInsensitiveOption);
}

// What a cautions text warns of, by the structure it names. The texts word a
// hazard in many ways ("the lung lies beneath", "towards the chest wall",
// "risks pneumothorax"); each kind lists the words that say it, and the
// content test holds every caution point of the protocols to its group.
struct Hazard {
    Caution kind;
    QRegularExpression named;
};

const QList<Hazard> &hazards() {
    static const QList<Hazard> table{
        // The medulla under the nape, at the base of the skull.
        {Caution::Medulla, words("medulla")},
        // The spinal cord in its canal, between the vertebrae of the back.
        {Caution::SpinalCord, words("spinal (?:cord|canal)")},
        // A needle directed into the chest can only reach the lung.
        {Caution::Lung, words("lungs?|pleura|pneumothorax|chest")},
        // The heart behind the sternum and below the tip of the breastbone.
        {Caution::Heart, words("heart")},
        // The kidneys under the lower back and the flank.
        {Caution::Kidney, words("kidneys?")},
        // The eye in its orbit, or the skin round it that bruises.
        {Caution::Eye, words("eyes?|eyeballs?|orbit")},
        // Large vessels, where a puncture is serious: those of the neck, the
        // armpit and arm, the groin and the back of the knee.
        {Caution::LargeVessels, words("carotid|jugular|subclavian|femoral|axillary artery|brachial artery|popliteal|"
                                      "vertebral artery|aorta|great vessels|large vessels")},
        // Any other artery, or the vessels beside a point: a pulse to feel
        // and needle away from. A vein alone is a matter of bruising.
        {Caution::Artery, words("arter(y|ies)|vessels")},
    };
    return table;
}

// The kinds that a point's cautions text names, as bits.
int cautionsOf(const QString &cautions) {
    static const QRegularExpression clauseEnd(QStringLiteral("[.;]"));
    static const QRegularExpression pregnancy(QStringLiteral("pregnan"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression forbidden = words("contraindicated|avoid|avoided|do not|never|forbid|forbids");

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
    for (const Hazard &hazard : hazards())
        if (cautions.contains(hazard.named))
            kinds |= bit(hazard.kind);
    // A large vessel is an artery too; its group already says more.
    if (kinds & bit(Caution::LargeVessels))
        kinds &= ~bit(Caution::Artery);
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
