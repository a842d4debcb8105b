// The item payload: one 細別 item written onto an element and read back into a new item.
#include "calcsheets/Payloads.h"
#include "calcsheets/SbtItem.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"

#include <cmath>

namespace zq::calcsheets {

namespace {

// The figures of a unit-price block, in their order.
constexpr const char *kPriceValues[dvValueCount] = {
    "%dspsur",         "%dsptnk",         "%dsptnks",        "%dspkin",         "%dspkins",
    "%cldsumkin",      "%cldsumkins",     "%headritsuk",     "%headritsug",     "%headritsui",
    "%headtaisyokj",   "%headtaisyoks",   "%headtaisyogj",   "%headtaisyogs",   "%headtaisyoij",
    "%headhitaisyokj", "%headhitaisyoks", "%headhitaisyogj", "%headhitaisyogs", "%headhitaisyoij",
    "%headtaisyok",    "%headtaisyog",    "%headtaisyoi",    "%headkink",       "%headking",
    "%headkini",       "%headksumkin",
};
// The management-cost classes: none (the element "%kanrihi_" itself) and eight codes.
constexpr const char *kKanrihiCodes[kKanrihiClassCount] = {"",  "0", "1", "2", "5",
                                                           "7", "9", "P", "T"};
// The index is shared with item.Tanka: block 0 carries Tanka[0] and block 1 carries Tanka[1], both
// when writing and when reading.
const QString kPriceBlocks[2] = {QStringLiteral("%blktankakeiyaku"),
                                 QStringLiteral("%blztankakeiyaku")};
// Entry 0 holds the Kanrihi tally and entry 1 the KanrihiS tally; the tallies arrays in the two
// block functions follow this order.
const QString kKanrihiBlocks[2] = {QStringLiteral("%blkanrihisyukei"),
                                   QStringLiteral("%blkanrihisyukeis")};

QString Name(const char *name)
{
    return QString::fromLatin1(name);
}

// Builds the element name by appending the class code. Index 0 has an empty code and gives
// "%kanrihi_" itself, while index 5 gives "%kanrihi_7". The index is not checked and must stay
// below kKanrihiClassCount.
QString KanrihiName(int i)
{
    return QStringLiteral("%kanrihi_") + QLatin1String(kKanrihiCodes[i]);
}

// The unit-price blocks go with a 代価表 or with a sheet of no kind.
bool CarriesPrices(const TLsObj *sheet)
{
    // The null test comes first because LsTyp is read from the sheet right after it. A missing
    // sheet is thus treated like one whose LsTyp is 0.
    return !sheet || sheet->LsTyp == 0 || SheetKindBase(sheet->LsTyp) == skPriceBreakdown;
}

} // namespace

// The index goes straight into the table, so it must lie between 0 and dvValueCount - 1.
QString DruvoValueName(int value)
{
    return Name(kPriceValues[value]);
}

QString KanrihiClassCode(int index)
{
    return QLatin1String(kKanrihiCodes[index]);
}

// Writes the text, the first count figures and both tallies of p under the element called name.
// Figures from count onwards are not touched in the block, and count must not exceed dvValueCount
// because it indexes the name table. ReadDruvoBlock relies on the same names and the same count.
void WriteDruvoBlock(TXMLTag &xml, TXMLNode *node, const TDruvoItem &p, const QString &name,
                     int count)
{
    TXMLNode *block = xml.ForceNode(node, {name});
    xml.WriteString(block, p.InpTnk, QStringLiteral("%inptnk"));
    for (int i = 0; i < count; ++i)
        xml.WriteFloat(block, p.Values[size_t(i)], Name(kPriceValues[i]));
    const std::array<Extended, kKanrihiClassCount> *tallies[2] = {&p.Kanrihi, &p.KanrihiS};
    for (int t = 0; t < 2; ++t) {
        // The old tally goes first, because the loop below writes only figures whose size exceeds
        // 1e-10. Without the deletion a class that has dropped to zero would keep its former
        // figure in the document.
        xml.DeleteNode(block, {kKanrihiBlocks[t]});
        TXMLNode *tally = xml.ForceNode(block, {kKanrihiBlocks[t]});
        for (int i = 0; i < kKanrihiClassCount; ++i)
            if (std::fabs((*tallies[t])[size_t(i)]) > 1e-10L)
                xml.WriteFloat(tally, (*tallies[t])[size_t(i)], KanrihiName(i));
    }
}

// Counterpart of WriteDruvoBlock. Every class slot is assigned, including those the writer left
// out as practically zero, so no tally of p survives from before. Entries of p.Values from count
// onwards keep what they held.
void ReadDruvoBlock(const TXMLTag &xml, TXMLNode *node, TDruvoItem &p, const QString &name,
                    int count)
{
    TXMLNode *block = xml.GetNode(node, {name});
    p.InpTnk = xml.ReadString(block, QStringLiteral("%inptnk"));
    for (int i = 0; i < count; ++i)
        p.Values[size_t(i)] = xml.ReadFloat(block, Name(kPriceValues[i]));
    std::array<Extended, kKanrihiClassCount> *tallies[2] = {&p.Kanrihi, &p.KanrihiS};
    for (int t = 0; t < 2; ++t) {
        TXMLNode *tally = xml.GetNode(block, {kKanrihiBlocks[t]});
        for (int i = 0; i < kKanrihiClassCount; ++i)
            (*tallies[t])[size_t(i)] = xml.ReadFloat(tally, KanrihiName(i));
    }
}

namespace {

// Writes the material data under element names equal to the field names. ReadSub looks up the same
// names one by one, so a field added or renamed here needs the same change there.
void WriteSub(TXMLTag &xml, TXMLNode *sub, const TMaterialData &m)
{
    const std::pair<const char *, const QString *> first[] = {
        {"Code", &m.Code}, {"Name", &m.Name},       {"Kika", &m.Kika},
        {"Tani", &m.Tani}, {"PerAnsr", &m.PerAnsr}, {"PerSury", &m.PerSury}};
    for (const auto &[n, v] : first)
        xml.WriteString(sub, *v, Name(n));
    xml.WriteInteger(sub, m.SagyoFlag, QStringLiteral("SagyoFlag"));
    xml.WriteInteger(sub, m.DoshituFlag, QStringLiteral("DoshituFlag"));
    xml.WriteInteger(sub, m.CyotatuFlag, QStringLiteral("CyotatuFlag"));
    xml.WriteInteger(sub, m.VolExistFlag, QStringLiteral("VolExistFlag"));
    xml.WriteString(sub, m.DoryoHenkaRitu, QStringLiteral("DoryoHenkaRitu"));
    xml.WriteString(sub, m.SiyoRitu, QStringLiteral("SiyoRitu"));
    xml.WriteInteger(sub, m.SansikiChkFlag, QStringLiteral("SansikiChkFlag"));
    xml.WriteInteger(sub, m.SekRenkeiFlag, QStringLiteral("SekRenkeiFlag"));
    xml.WriteInteger(sub, m.ZairDist, QStringLiteral("ZairDist"));
    xml.WriteString(sub, m.kanrihikbn, QStringLiteral("kanrihikbn"));
    xml.WriteString(sub, m.hoseitaiflg, QStringLiteral("hoseitaiflg"));
    xml.WriteString(sub, m.ZenkPerSury, QStringLiteral("ZenkPerSury"));
    // A value made up of blanks alone is passed on as an empty string; any other value goes out
    // unchanged, with its surrounding blanks.
    xml.WriteStringOrDelete(sub, m.KikaiHosei01.trimmed().isEmpty() ? QString() : m.KikaiHosei01,
                            QStringLiteral("KikaiHosei01"));
    xml.WriteFloat(sub, m.msttnk, QStringLiteral("msttnk"));
    xml.WriteString(sub, m.mstken, QStringLiteral("mstken"));
    xml.WriteString(sub, m.mstcik, QStringLiteral("mstcik"));
    xml.WriteString(sub, m.mstymd, QStringLiteral("mstymd"));
}

// Overwrites each field that WriteSub writes. The two lambdas take the element name, and an
// integer that is absent reads as 0.
void ReadSub(const TXMLTag &xml, TXMLNode *sub, TMaterialData &m)
{
    auto text = [&](const char *n) { return xml.ReadString(sub, Name(n)); };
    auto number = [&](const char *n) { return qint32(xml.ReadInteger(sub, Name(n), 0)); };
    m.Code = text("Code");
    m.Name = text("Name");
    m.Kika = text("Kika");
    m.Tani = text("Tani");
    m.PerAnsr = text("PerAnsr");
    m.PerSury = text("PerSury");
    m.SagyoFlag = number("SagyoFlag");
    m.DoshituFlag = number("DoshituFlag");
    m.CyotatuFlag = number("CyotatuFlag");
    m.VolExistFlag = number("VolExistFlag");
    m.DoryoHenkaRitu = text("DoryoHenkaRitu");
    m.SiyoRitu = text("SiyoRitu");
    m.SansikiChkFlag = number("SansikiChkFlag");
    m.SekRenkeiFlag = number("SekRenkeiFlag");
    m.ZairDist = number("ZairDist");
    m.kanrihikbn = text("kanrihikbn");
    m.hoseitaiflg = text("hoseitaiflg");
    m.ZenkPerSury = text("ZenkPerSury");
    m.KikaiHosei01 = text("KikaiHosei01");
    m.msttnk = xml.ReadFloat(sub, QStringLiteral("msttnk"));
    m.mstken = text("mstken");
    m.mstcik = text("mstcik");
    m.mstymd = text("mstymd");
}

// The item's texts after the body, in payload order.
std::array<std::pair<const char *, QString TSbtItem::*>, 9> ItemTexts()
{
    // Pairs each element name with a member pointer. The writer and the reader both loop over this
    // one table, so a text added here is carried in both directions under the same name.
    return {{{"Answer", &TSbtItem::Answer},
             {"Sryo", &TSbtItem::Sryo},
             {"SryoCyos", &TSbtItem::SryoCyos},
             {"ZenkSryo1", &TSbtItem::ZenkSryo1},
             {"ZenkSryo2", &TSbtItem::ZenkSryo2},
             {"BugaKikaBng", &TSbtItem::BugaKikaBng},
             {"EDA", &TSbtItem::EDA},
             {"SEKIKOUBUNRUI", &TSbtItem::SEKIKOUBUNRUI},
             {"SEKITAIKECK", &TSbtItem::SEKITAIKECK}}};
}

// The order must match Buffers(): name b belongs to the buffer at index b, and a swap in only one
// of the two would load records into the wrong buffer.
const QString kBuffers[3] = {QStringLiteral("TRW"), QStringLiteral("CLW"), QStringLiteral("TLW")};

// The pointers refer to members of the item itself, so reading through them fills the item
// directly, and they hold only as long as it lives.
std::array<TMyMem *, 3> Buffers(TSbtItem &item)
{
    return {&item.TreeRows, &item.CalcRows, &item.UnitRows};
}

} // namespace

// Writes the item field by field onto node. The sheet decides the kind code, how Marume is written
// and whether price blocks are included. The rows parameter carries the item's current rows, and
// is null when they have not been read out of the body; the TSbtList method makes that choice from
// RowsRead.
void WriteItemXML(TXMLTag &xml, TXMLNode *node, TSbtItem &item, const TLsObj *sheet,
                  const TRowList *rows)
{
    // A default sheet object stands in when no sheet is given, so that the rounding writer has an
    // object to refer to. The kind code is then written as an empty string.
    const TLsObj none;
    const TLsObj &kind = sheet ? *sheet : none;
    xml.WriteString(node, sheet ? SheetKindCode(sheet->LsTyp) : QString(), QStringLiteral("LsTyp"));
    xml.WriteBool(node, item.Entry, QStringLiteral("Entry"));
    const auto buffers = Buffers(item);
    for (int b = 0; b < 3; ++b) {
        TXMLNode *records = xml.ForceNode(node, {kBuffers[b]});
        // Emptying the element first keeps records from an earlier write to the same node from
        // mixing with the new ones.
        xml.ClearNode(records);
        WritePayloadRecords(*buffers[size_t(b)], xml, records, {1});
    }
    // One string serves the three rounding writers in turn, so it is cleared before each reuse.
    QString text;
    WriteLsMarumeGZ(kind, item.Marume, text);
    xml.WriteString(node, text, QStringLiteral("Marume"));
    text.clear();
    WriteTrCnvMarume(item.TrCnvMarume, text);
    xml.WriteString(node, text, QStringLiteral("TrCnvMarume"));
    text.clear();
    WriteLsCnvMarume(item.LsCnvMarume, text);
    xml.WriteString(node, text, QStringLiteral("LsCnvMarume"));
    // Keys of the copying design stay behind: the pasted item gets new rows.
    xml.WriteInteger(node, 0, QStringLiteral("TreeNo"));
    xml.WriteInteger(node, 0, QStringLiteral("ListNo"));
    WriteSub(xml, xml.ForceNode(node, {QStringLiteral("Sub")}), item.Sub);
    xml.WriteInteger(node, item.SaibFlag, QStringLiteral("SaibFlag"));
    xml.WriteInteger(node, item.ISltOrg, QStringLiteral("ISlt_Org"));
    xml.WriteInteger(node, item.ISlt, QStringLiteral("ISlt"));
    xml.WriteInteger(node, item.KonkVolExist, QStringLiteral("KonkVolExist"));
    xml.WriteInteger(node, item.ZenkVolExist, QStringLiteral("ZenkVolExist"));
    xml.WriteInteger(node, item.KosnFlag, QStringLiteral("KosnFlag"));
    xml.WriteString(node, item.Tekiyo, QStringLiteral("Tekiyo"));
    // The rows are written into a copy of the body, so producing a payload does not change the
    // item's own body. The copy is then saved as one string inside ListSansiki; ReadItemXML hands
    // that string to LoadPayloadBody.
    TXMLTag body;
    body.CopyFrom(item.Body);
    WritePayloadLines(body, rows);
    xml.WriteString(node, body.SaveToString(), QStringLiteral("ListSansiki"));
    for (const auto &[name, field] : ItemTexts())
        xml.WriteString(node, item.*field, Name(name));
    // The reader makes the same test on its own sheet, not on the written kind code. Price blocks
    // are therefore ignored when the item is read for a sheet that does not carry prices.
    if (CarriesPrices(sheet))
        for (int b = 0; b < 2; ++b)
            WriteDruvoBlock(xml, node, item.Tanka[size_t(b)], kPriceBlocks[b]);
    xml.WriteBool(node, item.ZryLock, QStringLiteral("ZryLock"));
    WriteKomkItem(xml, node, item.Komk, item.Sub.Code);
}

// Once the rows have been read out of the body, item.Rows is the current state and is passed
// along; before that a null pointer is passed.
void TSbtList::WriteItemXML(TXMLTag &xml, TXMLNode *node, TSbtItem &item, const TLsObj *sheet)
{
    calcsheets::WriteItemXML(xml, node, item, sheet, item.RowsRead ? &item.Rows : nullptr);
}

// Fills the item from a payload written by WriteItemXML and returns the kind code of the sheet it
// was written for. That code is only handed to the caller: the rounding and the price blocks are
// read according to the sheet given here, which may be of another kind.
QString TSbtList::ReadItemXML(const TXMLTag &xml, TXMLNode *node, TSbtItem &item,
                              const TLsObj *sheet)
{
    const TLsObj none;
    const TLsObj &kind = sheet ? *sheet : none;
    const QString kindCode = xml.ReadString(node, QStringLiteral("LsTyp"));
    item.Entry = xml.ReadBool(node, QStringLiteral("Entry"), false);
    const auto buffers = Buffers(item);
    for (int b = 0; b < 3; ++b)
        ReadPayloadRecords(*buffers[size_t(b)], xml, xml.GetNode(node, {kBuffers[b]}), {1});
    ReadLsMarumeGZ(kind, item.Marume, xml.ReadString(node, QStringLiteral("Marume")));
    ReadTrCnvMarume(item.TrCnvMarume, xml.ReadString(node, QStringLiteral("TrCnvMarume")));
    ReadLsCnvMarume(item.LsCnvMarume, xml.ReadString(node, QStringLiteral("LsCnvMarume")));
    // Both keys are set to 0 without consulting the payload, so the item starts out without a row
    // of its own.
    item.TreeNo = 0;
    item.RowNo = 0;
    ReadSub(xml, xml.GetNode(node, {QStringLiteral("Sub")}), item.Sub);
    item.SaibFlag = quint8(xml.ReadInteger(node, QStringLiteral("SaibFlag"), 0));
    item.ISltOrg = quint8(xml.ReadInteger(node, QStringLiteral("ISlt_Org"), 0));
    item.ISlt = quint8(xml.ReadInteger(node, QStringLiteral("ISlt"), 0));
    item.KonkVolExist = xml.ReadInteger(node, QStringLiteral("KonkVolExist"), 0);
    item.ZenkVolExist = xml.ReadInteger(node, QStringLiteral("ZenkVolExist"), 0);
    item.KosnFlag = quint8(xml.ReadInteger(node, QStringLiteral("KosnFlag"), 0));
    item.Tekiyo = xml.ReadString(node, QStringLiteral("Tekiyo"));
    LoadPayloadBody(xml.ReadString(node, QStringLiteral("ListSansiki")), item.Body);
    // Keys the payload still carries name rows of another design: never looked up here.
    ClearForeignKeys(item.Body);
    // The body has just been replaced, so rows taken from the former one no longer count. With the
    // flag down, WriteItemXML passes no rows until they are read again.
    item.RowsRead = false;
    for (const auto &[name, field] : ItemTexts())
        item.*field = xml.ReadString(node, Name(name));
    if (CarriesPrices(sheet))
        for (int b = 0; b < 2; ++b)
            ReadDruvoBlock(xml, node, item.Tanka[size_t(b)], kPriceBlocks[b]);
    item.ZryLock = xml.ReadBool(node, QStringLiteral("ZryLock"), false);
    ReadKomkItem(xml, node, item.Komk);
    // The work texts are not part of the payload; clearing them keeps values of the item's earlier
    // content from lingering.
    item.WorkText1.clear();
    item.WorkText2.clear();
    return kindCode;
}

} // namespace zq::calcsheets
