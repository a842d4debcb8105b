/*
 * Makes tree nodes and sheet entries with their starting values, and turns stored tally codes into
 * the index numbers kept in a node's tally part.
 */
#include "foundation/TreeRecords.h"
#include "foundation/SheetKinds.h"

namespace zq {

std::unique_ptr<TTrObj> NewTrObj(qint16 level)
{
    auto record = std::make_unique<TTrObj>();
    record->TrLvl = level;
    record->TrNo = 0;
    record->TrOrder = -1;
    record->TrMrk = 4;
    record->LsList = std::make_unique<TLsObjOwnList>();
    record->TrXml = std::make_unique<TXMLTag>();
    return record;
}

TLsObj *AddLsObj(TTrObj &node, int kind)
{
    // Checked first, so that an unknown kind does not even create the node's missing sheet list.
    if (!FindSheetKind(kind))
        return nullptr;
    auto entry = std::make_unique<TLsObj>();
    entry->LsTyp = kind;
    entry->LsMrk = IsCoverSheetKind(kind) || IsSummarySheetKind(kind) ? 0 : 4;
    entry->LsNam = SheetKindName(kind, 0xFFF000);
    entry->LsUserLNam = SheetCaption(kind, nullptr);
    if (!node.LsList)
        node.LsList = std::make_unique<TLsObjOwnList>();
    TLsObjOwnList &list = *node.LsList;
    const int count = list.Count();
    // Counts on from the last entry, not from the number of entries: after orders 0, 1 and 5 the
    // next is 6.
    entry->LsOrder = count == 0 ? 0 : list[count - 1]->LsOrder + 1;
    // The list owns the entry; the caller must not delete the returned pointer.
    return list[list.Add(std::move(entry))];
}

const QStringList &TallyClassCodes()
{
    static const QStringList codes{QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02"),
                                   QStringLiteral("03")};
    return codes;
}

// Flag holds a position in this list, so reordering the codes changes what existing numbers mean.
const QStringList &TemporaryWorksCodes()
{
    static const QStringList codes{
        QStringLiteral("000"), QStringLiteral("003"), QStringLiteral("100"), QStringLiteral("101"),
        QStringLiteral("102"), QStringLiteral("104"), QStringLiteral("105"), QStringLiteral("106"),
        QStringLiteral("107"), QStringLiteral("108"), QStringLiteral("109")};
    return codes;
}

void ParseTallyClasses(const QString &tallyClass, const QString &temporaryWorks,
                       const QString &mainWorkType, TFTrDruvoItem &part)
{
    // An unknown code gives -1, which the cast alone would turn into 255. For Flag, "102" gives 4,
    // and an unknown code gives 0 just as "000" does.
    part.Kind = quint8(std::max<qsizetype>(0, TallyClassCodes().indexOf(tallyClass)));
    part.Flag = quint8(std::max<qsizetype>(0, TemporaryWorksCodes().indexOf(temporaryWorks)));
    part.Code = mainWorkType;
}

} // namespace zq
