// Bringing the work tables of a design read from an older design file up to the current data
// model. Every step runs inside one transaction: a step that fails leaves the tables as they
// were before it, so a failed open never leaves a half-converted work behind.
#include "database/DbZQ.h"

#include "database/DbTblTool.h"
#include "database/MasterLists.h"
#include "database/MasterTables.h"
#include "database/TreeLists.h"
#include "database/TreeMaster.h"
#include "foundation/Clock.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibCSV.h"
#include "foundation/LibNumber.h"
#include "foundation/LibRound.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace zq {

namespace {

// Field number of a declared field; a work table without it is not one of ours.
int Fld(TMyTbl &table, const char *name)
{
    // The lookup goes by name in the opened table, so a step can run against whatever column order
    // the work file has. The index it returns belongs to that table's layout and is used with that
    // table's objects.
    const int i = table.IndexOfField(QString::fromLatin1(name));
    if (i < 0)
        throw EZQError(QStringLiteral("作業用ファイルが壊れています。[%1]").arg(table.TableName()));
    return i;
}

// The tables of one conversion step, taken from its own tool, and the step's transaction.
class TUpgradeJob
{
public:
    // The work number is set on the tool before Table is first called, because the tables are then
    // fetched through that tool. The transaction begins with the job, so everything a step writes
    // through its tables lies between this constructor and Commit.
    TUpgradeJob(TDbZQ &db, const QString &workNo)
        : m_tool(&db)
        , m_tx(db)
    {
        m_tool.SetWorkNo(workNo);
    }
    ~TUpgradeJob()
    {
        // Tables go back in the reverse order of fetching. The body of the destructor runs before
        // the members are destroyed, so the tool is still alive here, and without a Commit the
        // tables are released before the transaction object ends.
        for (auto it = m_tables.rbegin(); it != m_tables.rend(); ++it)
            m_tool.ReleaseTable(*it);
    }
    // A copy would hold the same table pointers and release them a second time in its own
    // destructor.
    TUpgradeJob(const TUpgradeJob &) = delete;
    TUpgradeJob &operator=(const TUpgradeJob &) = delete;

    // A further object of table class T (opened, walking by Index) for this step.
    template <class T> T &Table(int index)
    {
        // Each call yields a separate object with its own cursor, even for a table class already
        // in use. Steps rely on this to seek or append in one object while walking another of the
        // same table, such as sl and linked in Upgrade40000.
        T *t = m_tool.template GetWorkTable<T>(true);
        // Noted before SelectIndex, so that the table is still released when choosing the index
        // throws.
        m_tables.push_back(t);
        t->SelectIndex(index);
        return *t;
    }
    TDbTblTool &Tool() { return m_tool; }
    void Commit() { m_tx.Commit(); }

private:
    // Members are destroyed in reverse order of declaration, so the transaction object is gone
    // before the tool it was opened beside. Keep this order when adding members.
    TDbTblTool m_tool;
    TMyTransaction m_tx;
    std::vector<TMyTbl *> m_tables;
};

// The callback gets no argument and works on the table's current row. A return inside it skips
// just that row. It must leave the cursor where it is, so lookups in the same table need a second
// object or must wait until the walk is over. For an empty table the callback does not run.
template <class F> void ForEachRow(TMyTbl &table, F &&f)
{
    for (table.First(); !table.Eof(); table.Next())
        f();
}

// A memo column kept as plain tag text, read into a document and written back.
void LoadTagText(TXMLTag &doc, TMyTbl &table, int field)
{
    doc.SetTagText(table.GetString(field));
}
// The table must already be in Edit or Append mode. Callers open the row first, then store the
// text together with their other columns and post once.
void StoreTagText(TXMLTag &doc, TMyTbl &table, int field)
{
    table.SetString(field, doc.GetTagText());
}

// A copy of an XML memo column to edit; written back with SetXML.
void LoadXmlCopy(TXMLTag &doc, TMyTbl &table, int field)
{
    // The document is cleared first, so a row with an empty column does not inherit the content of
    // the row before it. In that case FindRoot finds nothing afterwards, and a caller that wants
    // to write uses Root instead.
    doc.ResetDocument();
    if (const TXMLTag *stored = table.GetXML(field); stored && stored->FindRoot())
        doc.CopyFrom(*stored);
}

// For callers that are about to add something, since it yields a root even for an empty document.
// Callers that merely look use FindRoot and accept null.
TXMLNode *Root(TXMLTag &doc)
{
    return doc.ForceRoot();
}

// The root elements of a document named Name, in document order (safe to change while walking).
std::vector<TXMLNode *> Children(TXMLNode *parent, const QString &name = QString())
{
    // A null parent gives an empty list, which lets callers pass the result of FindNode straight
    // in and skip the whole loop when a block is missing. The list holds plain pointers: deleting
    // or moving the element at hand is fine, using it after deletion is not.
    std::vector<TXMLNode *> out;
    if (!parent)
        return out;
    // Names are written in the code with a leading percent sign, while elements carry the
    // normalized form. Comparing without this conversion would miss them.
    const QString element = TXMLTag::NormalizeName(name);
    for (TXMLNode *c = parent->FirstChild(); c; c = c->NextSibling())
        if (c->IsElement() && (name.isEmpty() || c->Name() == element))
            out.push_back(c);
    return out;
}

int KindOf(TMyTbl &table, int field)
{
    return SheetKindFromCode(table.GetString(field));
}

// Expects a base kind. A full kind with variant bits set does not compare equal to these
// constants, so callers strip the variant with SheetKindBase first.
bool IsLayoutKind(int base)
{
    return base == skAvgSectionVolume || base == skAvgDistanceVolume || base == skAvgWidthArea ||
           base == skAvgSlopeArea || base == skAvgDistanceArea;
}

// The layout variants of the older numbering: odd variants move up to the next even one.
int RenumberedLayout(int kind)
{
    // Example: variant 0x300 becomes 0x400, while 0x400 and kinds outside the layout group come
    // back unchanged. A second call therefore changes nothing more, and callers compare result and
    // input to see whether a row needs writing.
    if (!IsLayoutKind(SheetKindBase(kind)))
        return kind;
    switch (SheetKindVariant(kind)) {
    case 0x100:
    case 0x300:
    case 0x500:
    case 0x700:
        return SetSheetKindVariant(kind, SheetKindVariant(kind) + 0x100);
    default:
        return kind;
    }
}

// FiveDigits("OPZ", 42) gives OPZ00042. A number with more than five digits is kept whole, so the
// code then grows longer instead of losing digits.
QString FiveDigits(const char *letter, qint32 number)
{
    return QString::fromLatin1(letter) +
           QString::number(number).rightJustified(5, QLatin1Char('0'));
}

// Lines of a formula text; both line ends of stored texts are accepted.
QStringList TextLines(const QString &text)
{
    // A text of a, CRLF, b, CRLF gives the two lines a and b. An empty text gives one empty line,
    // because the removal below needs more than one entry.
    QStringList lines = NormalizeToLF(text).split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the closing line break of a stored text ends its last line
    return lines;
}

// Written as the type of a line element that stands for a page break. The gap between the two
// characters is a full-width space and belongs to the value.
const QString kPageBreak = QStringLiteral("改　頁");

// Replaces the lines of Block by their page-break split.
void SplitPageBreaks(TXMLTag &doc, TXMLNode *block)
{
    if (!block)
        return;
    // One source line can turn into several, so the result is collected in a separate document.
    // The sources are deleted on the way, and appending the collected lines to the block
    // afterwards keeps them in their original order.
    TXMLTag scratch;
    TXMLNode *out = scratch.ForceRoot();
    for (TXMLNode *line : Children(block, QStringLiteral("line"))) {
        // A line without a text item is carried over whole, with whatever it contains. A line with
        // one is rebuilt from its %txt and %dsp items alone.
        if (!doc.GetNodeText(line, QStringLiteral("%txt"))) {
            scratch.CopyNode(out, line);
        } else {
            // Example: the text lines a, <P>, b with a %dsp of x become four elements: text a, a
            // page break, text b and display x. A line with both items empty produces no element.
            QStringList collected;
            // Joins the text lines gathered so far into one element and starts afresh. With
            // nothing gathered it adds nothing, so a break at the very start of a text or two
            // breaks in a row leave no empty text element between them.
            auto flush = [&] {
                if (collected.isEmpty())
                    return;
                TXMLNode *n = scratch.AddNode(out, {QStringLiteral("line")});
                scratch.WriteString(n, collected.join(QStringLiteral("\r\n")),
                                    QStringLiteral("%txt"));
                collected.clear();
            };
            const QString text = doc.ReadText(line, QStringLiteral("%txt"));
            if (!text.isEmpty()) {
                for (const QString &l : TextLines(text)) {
                    // Width and case are folded before comparing, so the mark is recognised in
                    // full-width and capital letters too. The whole line has to be the mark; a
                    // line with further text around it stays ordinary text.
                    if (LCMapStr(l, kMapHalfWidth | kMapLowerCase) == QStringLiteral("<p>")) {
                        flush();
                        TXMLNode *n = scratch.AddNode(out, {QStringLiteral("line")});
                        scratch.WriteString(n, kPageBreak, QStringLiteral("%typ"));
                    } else {
                        collected << l;
                    }
                }
            }
            // The lines after the last page break, or the whole text when there was none, are
            // still waiting here.
            flush();
            const QString dsp = doc.ReadText(line, QStringLiteral("%dsp"));
            if (!dsp.isEmpty()) {
                TXMLNode *n = scratch.AddNode(out, {QStringLiteral("line")});
                scratch.WriteString(n, dsp, QStringLiteral("%dsp"));
            }
        }
        doc.DeleteNode(line);
    }
    // By now the old line elements have been deleted, so the block receives the rebuilt ones
    // without duplicates. Its children with other names have not been touched.
    for (TXMLNode *line : Children(out, QStringLiteral("line")))
        doc.CopyNode(block, line);
}

// Column numbers of the unit-quantity sheet's layout: 3 moves to 5, 4 stays, the others move
// one to the right.
int RelaidColumn(int a)
{
    // Columns 1, 2, 3, 4, 5 become 2, 3, 5, 4, 6. No two old columns share a new number, so a
    // renaming pass cannot merge two columns.
    return a == 3 ? 5 : a == 4 ? 4 : a + 1;
}

// Renames the indexed elements of one base name in place. During the pass two elements can briefly
// carry the same name, for instance when column 1 has become 2 and the old 2 is still waiting.
// That does no harm because the walk goes over nodes, not over names.
void RenameColumns(TXMLNode *parent, const QString &base, bool withRow)
{
    for (TXMLNode *c : Children(parent)) {
        if (!TXMLTag::SameTagName(c->Name(), base))
            continue;
        int a = 0, b = -1;
        const bool hasRow = TXMLTag::SplitTagIndex(c->Name(), a, b);
        // With withRow set, a cell at column 3, row 7 becomes column 5, row 7. Otherwise -1 is
        // passed for the row, so the new name has a column number alone.
        c->SetName(TXMLTag::NormalizeName(
            TXMLTag::MakeTagName(base, RelaidColumn(a), withRow && hasRow ? b : -1)));
    }
}

// Applies RelaidColumn wherever the sheet document names a column: column attributes, cell
// attributes and cell data. All of them have to move together, since a value and its attributes
// find each other through the same column number. A document without a root is left as it is.
void RelayUnitQuantitySheet(TXMLTag &doc)
{
    TXMLNode *root = doc.FindRoot();
    if (!root)
        return;
    for (TXMLNode *c : Children(doc.FindNode(root, {QStringLiteral("%sheetattr")}))) {
        if (!TXMLTag::SameTagName(c->Name(), QStringLiteral("%sheet")))
            continue;
        const QString text = doc.ReadString(c, QString());
        if (text.isEmpty())
            continue;
        TCSVList csv;
        csv.SetCSVText(text);
        // CSV fields count from 0, so this is the third field. The other fields keep their
        // content, and a sheet element with empty text was skipped above instead of being given a
        // partly filled one.
        csv.WriteInteger(2, 5);
        doc.WriteString(c, csv.GetCSVText(), QString());
    }
    RenameColumns(doc.FindNode(root, {QStringLiteral("%colsattr")}), QStringLiteral("%list"),
                  false);
    TXMLNode *cellAttr = doc.FindNode(root, {QStringLiteral("%cellattr")});
    RenameColumns(cellAttr, QStringLiteral("%cols"), false);
    RenameColumns(cellAttr, QStringLiteral("%cell"), true);
    RenameColumns(doc.FindNode(root, {QStringLiteral("%celldata")}), QStringLiteral("%cell"), true);
}

// The schedule of one tree node rebuilt into day blocks.
struct TScheduleContext
{
    // With 1 the old start texts are read as dates, with another value as day counts beginning at
    // 1. RebuildSchedule makes that choice.
    int Calendar = 1;
    int StartDay = 0; // day number of the design's start date, 0 when unknown
};

int DayNumberOf(const QString &text)
{
    try {
        return DateToDayNumber(StrToDateFmt(text, QStringLiteral("YYYY/MM/DD")));
    } catch (const EConvertError &) {
        return 0; // a date that does not read counts as no date
    }
}

void RebuildSchedule(TXMLTag &doc, int level, const TScheduleContext &ctx, Extended planQty,
                     Extended calcQty)
{
    TXMLNode *root = doc.FindRoot();
    if (!root)
        return;
    // Below level 4 the schedule elements are removed altogether; the conversion further down is
    // for nodes from level 4 on.
    if (level < 4) {
        for (TXMLNode *s : Children(root, QStringLiteral("%blseko")))
            doc.DeleteNode(s);
        return;
    }
    TXMLNode *calc = doc.FindNode(root, {QStringLiteral("%blcalc")});
    // The planned quantity is used as soon as either the entered or the linked plan item holds
    // text. With both empty the days are worked out from the calculated quantity.
    const bool noPlan = doc.ReadString(calc, QStringLiteral("%inp_plannum")).isEmpty() &&
                        doc.ReadString(calc, QStringLiteral("%ren_plannum")).isEmpty();
    const Extended q = noPlan ? calcQty : planQty;
    const QString unitPrice =
        doc.ReadString(doc.FindNode(root, {QStringLiteral("%blgenk")}), QStringLiteral("%tnk"));
    for (TXMLNode *s : Children(root, QStringLiteral("%blseko"))) {
        doc.WriteString(s, unitPrice, QStringLiteral("%tnk"));
        // The factor is applied to an existing rate, rounded half up to two places: 1.5 becomes
        // 2.55. An element without the item does not gain one. Repeating the step would multiply
        // again.
        if (doc.GetNodeText(s, QStringLiteral("%kdr")))
            doc.WriteFloat(s,
                           RoundValue(kRoundHalfUp, 2,
                                      doc.ReadFloat(s, QStringLiteral("%kdr")) * Extended(1.7)),
                           QStringLiteral("%kdr"));
        // Four separate day flags collapse into one: a single true flag among them makes %kdfhol
        // 1. They are all read before the result is written, because %kdfhol is itself one of the
        // sources.
        bool holiday = false;
        for (const char *k : {"%kdfsat", "%kdfsun", "%kdfcel", "%kdfhol"})
            holiday = holiday || doc.ReadBool(s, QString::fromLatin1(k));
        doc.WriteInteger(s, holiday ? 1 : 0, QStringLiteral("%kdfhol"));
        for (const char *k : {"%kdfsat", "%kdfsun", "%kdfcel"})
            doc.DeleteNode(s, {QString::fromLatin1(k)});
        TXMLNode *days = doc.FindNode(s, {QStringLiteral("%bldays")});
        // A newly made day block gets the text 1 of its own; a block that is already there keeps
        // its text and is filled further.
        if (!days) {
            days = doc.ForceNode(s, {QStringLiteral("%bldays")});
            doc.WriteString(days, QStringLiteral("1"), QString());
        }
        const QString sta = doc.ReadString(s, QStringLiteral("%sta"));
        if (!sta.isEmpty()) {
            // Both forms end as an offset from 0. A date five days after the design's start gives
            // 5, and the day count 3 gives 2. Upgrade201701 later adds one to these values. A date
            // before the start, or one that does not read while a start is known, comes out
            // negative and is raised to 0.
            int start = ctx.Calendar == 1 ? DayNumberOf(sta) - ctx.StartDay : StrToIntSafe(sta) - 1;
            doc.WriteInteger(days, std::max(0, start), QStringLiteral("%sta"));
        }
        const Extended perDay = doc.ReadFloat(s, QStringLiteral("%sgy"));
        qint64 count = 0;
        // A zero daily output leaves the day count at 0 instead of dividing. Otherwise part days
        // count as full ones: a quantity of 10 at 3 a day gives 3.33, rounded up to 4. The
        // finiteness test comes before the conversion, since turning an infinite value into an
        // integer is undefined.
        if (perDay != 0) {
            const Extended r = RoundValue(kRoundUp, 0, q / perDay);
            if (std::isfinite(double(r)))
                count = qint64(std::trunc(r));
        }
        doc.WriteInteger(days, count, QStringLiteral("%nis"));
        const int add = StrToIntSafe(doc.ReadString(s, QStringLiteral("%add")));
        // Extra days are written when positive; otherwise the day block simply has no %add item.
        if (add > 0)
            doc.WriteInteger(days, add, QStringLiteral("%add"));
        // A missing, unreadable or non-positive number of parties counts as one.
        const int party = StrToIntSafe(doc.ReadString(s, QStringLiteral("%party")));
        doc.WriteInteger(days, party < 1 ? 1 : party, QStringLiteral("%party"));
        doc.WriteStringOrDelete(days, doc.ReadString(s, QStringLiteral("%kbm")),
                                QStringLiteral("%kbm"));
        doc.WriteStringOrDelete(days, doc.ReadString(s, QStringLiteral("%day")),
                                QStringLiteral("%day"));
        // Each old entry moves into the day block with its first field kept and its second set to
        // 1. Further fields of the old text are dropped.
        for (TXMLNode *par : Children(s, QStringLiteral("%par"))) {
            TCSVList old;
            old.SetCSVText(doc.ReadString(par, QString()));
            TCSVList csv;
            csv.WriteString(0, old.ReadString(0, QString()));
            csv.WriteString(1, QStringLiteral("1"));
            doc.AddStringIfNotBlank(days, csv.GetCSVText(), QStringLiteral("%par"));
            doc.DeleteNode(par);
        }
        // The old items go last, because the day block above was filled from them. %end is removed
        // without having been read, so nothing in the new block takes its place.
        for (const char *k : {"%sta", "%party", "%nis", "%add", "%end", "%kbm", "%day"})
            doc.DeleteNode(s, {QString::fromLatin1(k)});
    }
}

// Adds Delta to every "%sta" with a text in the day blocks of the given "%blseko" elements.
void ShiftScheduleStarts(TXMLTag &doc, const std::vector<TXMLNode *> &steps, int delta)
{
    // A step without a start text stays without one. Writing the sum regardless would turn a
    // missing start into a definite day.
    for (TXMLNode *s : steps) {
        TXMLNode *days = doc.FindNode(s, {QStringLiteral("%bldays")});
        const QString sta = doc.ReadString(days, QStringLiteral("%sta"));
        if (!sta.isEmpty())
            doc.WriteInteger(days, StrToIntSafe(sta) + delta, QStringLiteral("%sta"));
    }
}

// Lowers every "%kdr" of the given elements by one, not below 0.
void LowerRates(TXMLTag &doc, const std::vector<TXMLNode *> &nodes)
{
    // Example: 2.55 becomes 1.55 and 0.85 becomes 0. For a design that also passes Upgrade201700,
    // an old rate of 1.5 on a level 4 node is first multiplied to 2.55 and then lowered to 1.55.
    // An element without the item stays without it.
    for (TXMLNode *n : nodes)
        if (doc.GetNodeText(n, QStringLiteral("%kdr")))
            doc.WriteFloat(n, std::max<Extended>(0, doc.ReadFloat(n, QStringLiteral("%kdr")) - 1),
                           QStringLiteral("%kdr"));
}

// Keeps every reader of the settings in step with the older names of its keys.
void RenameEnvKeys(TXMLTag &doc, TXMLNode *env)
{
    // Three kinds of change happen here: values that are recoded under the same key, keys that are
    // renamed, and keys whose new value is derived from an old one.
    const QString style = QStringLiteral("%basicsumstyle_08000");
    // Zero becomes 1 and another value becomes 2. The key keeps its name, so a second pass would
    // read the new 1 as non-zero and store 2; the conversion depends on running once.
    doc.WriteInteger(env, doc.ReadInteger(env, style) != 0 ? 2 : 1, style);
    const QString plan = QStringLiteral("%basicsummplannumcal");
    // The meaning of this switch is reversed, so the stored value is negated. A missing key reads
    // as false and is therefore written as true. A second pass would turn it back.
    doc.WriteBool(env, !doc.ReadBool(env, plan, false), plan);
    static const char *const moved[][2] = {
        {"%basiccalgsabtline", "%basiccalcgsabtline"},
        {"%basiccalglastline", "%basiccalcglastline"},
        {"%basiccalgprndiff", "%basiccalcgprndiff"},
        {"%basiccalgcommon", "%basiccalcgcommon"},
        {"%basiccalgcommona4style", "%basiccalcgcommona4style"},
        {"%basiccalgblckline", "%basiccalcgblckline"},
        {"%basiccaluzairline", "%basiccalcpzairline"},
        {"%basiccalulastline", "%basiccalcplastline"},
        {"%basiccalublckline", "%basiccalcpblckline"},
        {"%basiccaluprndiff", "%basiccalcpprndiff"},
        {"%basiccalhlastline", "%basiccalhflastline"},
    };
    for (const auto &m : moved) {
        const QString from = QString::fromLatin1(m[0]);
        // A key is moved only when it is present. An absent old key neither creates the new one
        // nor overwrites a value already stored there.
        if (const auto value = doc.GetNodeText(env, from)) {
            doc.WriteString(env, *value, QString::fromLatin1(m[1]));
            doc.DeleteNode(env, {from});
        }
    }
    doc.WriteBool(env, true, QStringLiteral("%basiccalcpprnustyle"));
    for (int n = 1; n <= 3; ++n) {
        const QString two = QString::number(n).rightJustified(2, QLatin1Char('0'));
        // The old print keys remain and their values are copied to the new names, for the numbers
        // 01 to 03. A missing old key gives 0.
        doc.WriteInteger(env, doc.ReadInteger(env, QStringLiteral("%Print_CUU_") + two, 0),
                         QStringLiteral("%Print_CPD_") + two);
    }
    // The two link switches have different defaults, true for the first and false for the second.
    // Both new keys are written even when the old ones are missing, and the old keys are deleted
    // only after being read.
    doc.WriteBool(env, doc.ReadBool(env, QStringLiteral("%renkeislcttypg"), true),
                  QStringLiteral("%renkeislcttypcg"));
    doc.WriteBool(env, doc.ReadBool(env, QStringLiteral("%renkeislcttypu"), false),
                  QStringLiteral("%renkeislcttypcp"));
    doc.DeleteNode(env, {QStringLiteral("%renkeislcttypg")});
    doc.DeleteNode(env, {QStringLiteral("%renkeislcttypu")});
}

// The overhead-correction block filled from the design's old cost block.
void FillOverheadCorrection(TXMLTag &doc, TXMLNode *root)
{
    // Without an old cost block nothing is created. With one, the entries of the new block are all
    // written, so later readers find explicit values even where the old design had none.
    TXMLNode *genk = doc.FindNode(root, {QStringLiteral("%blgenk")});
    if (!genk)
        return;
    TXMLNode *out = doc.ForceNode(root, {QStringLiteral("%blksyokeihihosei")});
    auto src = [&](const char *name) {
        return doc.ReadString(genk, QString::fromLatin1(name)).trimmed();
    };
    auto put = [&](const char *name, const QString &v) {
        doc.WriteString(out, v, QString::fromLatin1(name));
    };
    auto flag = [&](const char *name, bool v) { doc.WriteBool(out, v, QString::fromLatin1(name)); };
    auto num = [&](const char *name, Extended v) {
        doc.WriteFloat(out, v, QString::fromLatin1(name));
    };

    const QString tax = src("%szer");
    // An empty rate stays empty instead of turning into 0. Other texts are written back as a plain
    // integer.
    put("%syouhizeiritu", tax.isEmpty() ? QString() : QString::number(StrToIntSafe(tax)));
    // These entries have no counterpart in the old cost block. They start switched off, with their
    // numbers at 0 in the loop below.
    for (const char *k : {"%gskkniniumu", "%gsiuniniumu", "%gskkninitumu", "%gsiuninitumu",
                          "%gsgkninitumu", "%gsikninitumu", "%gskjninitumu"})
        flag(k, false);
    for (const char *k : {"%gskkniniritu", "%gsiuniniritu", "%gskkninitkin", "%gsiuninitkin",
                          "%gsgkninitkin", "%gsikninitkin", "%gskjninitkin"})
        num(k, 0);
    // Each entry names the old rate, the flag that says a rate was entered, and the new rate. A
    // text of 12.5 gives true and 12.5; an empty one gives false and 0. A text of 0 still counts
    // as entered.
    const char *const rates[][3] = {{"%gknr", "%gsgkniniumu", "%gsgkniniritu"},
                                    {"%iknr", "%gsikniniumu", "%gsikniniritu"},
                                    {"%kknr", "%gskjniniumu", "%gskjniniritu"}};
    for (const auto &r : rates) {
        const QString v = src(r[0]);
        flag(r[1], !v.isEmpty());
        num(r[2], v.isEmpty() ? 0 : StrToFloatSafe(v));
    }
    const QString nijr = src("%nijr");
    // Unlike the rates above, an amount of 0 counts as absent here. An amount of 5000 switches
    // both flags on and gives a rate of 100 with 5000 as the amount; otherwise the flags are off
    // and both numbers are 0.
    const bool hasNijr = !nijr.isEmpty() && !FloatIsZero(StrToFloatSafe(nijr));
    flag("%gskrniniumu", hasNijr);
    num("%gskrniniritu", hasNijr ? 100 : 0);
    flag("%gskrninitumu", hasNijr);
    num("%gskrninitkin", hasNijr ? StrToFloatSafe(nijr) : 0);
    put("%gskkniniteki", src("%kasbg"));
    put("%gsiuniniteki", QString());
    put("%gsgkniniteki", src("%gknkbg"));
    put("%gsikniniteki", src("%iknkbg"));
    put("%gskrniniteki", src("%nijrbg"));
    put("%gskjniniteki", src("%kknkbg"));
    put("%gssyouhizeiteki", src("%szekbg"));
}

bool AnyOf(const QString &code, const char *a, const char *b)
{
    return code == QLatin1String(a) || code == QLatin1String(b);
}

// The hand-over classification of a node from its level and the codes on its path.
std::pair<const char *, const char *> HandOverClass(int level, const TTrWOrderItem &path)
{
    // Texts is indexed by tree level, so Texts[3] is the code of the level 3 node on the path. A
    // level 4 node is thus classed by its level 3 parent. Entries for levels below the node itself
    // play no part in the tests that apply to it.
    const QString l1 = path.Texts[1], l2 = path.Texts[2], l3 = path.Texts[3];
    // This test comes first and wins over the general-cost test. A level 1 node cannot match it,
    // since the level 2 code lies below it.
    if (level >= 2 && level <= 4 && AnyOf(l2, "K00075", "KU01000022"))
        return {"03", "000"};
    const bool generalCost = AnyOf(l1, "J00099", "JU99000001");
    if (level == 1 && generalCost)
        return {"02", "000"};
    if (level == 2 && generalCost)
        return {"02", "100"};
    // Levels 1 and 2 under a general-cost code have returned above. What arrives here from another
    // level gets the default class.
    if (level != 3 && level != 4)
        return {"01", "000"};
    if (!generalCost)
        return {"01", "000"};
    static const char *const byLevel3[][3] = {
        {"L00160", "LU99000001", "101"}, {"L00423", "LU99000002", "102"},
        {"L00397", "LU99000003", "104"}, {"L00143", "LU99000004", "105"},
        {"L00745", "LU99000005", "106"}, {"L00245", "LU99000006", "107"},
        {"L00161", "LU99000007", "108"}, {"L00026", "LU99000008", "109"},
    };
    // Example: a level 3 or 4 node under J00099 whose level 3 code is L00397 gives 02 and 104. A
    // level 3 code missing from the table falls through to 02 and 000.
    for (const auto &r : byLevel3)
        if (AnyOf(l3, r[0], r[1]))
            return {"02", r[2]};
    return {"02", "000"};
}

// Flag Flag := true on every row of the work's table T.
template <class T> void SetFlagOnEveryRow(TDbZQ &db, const QString &workNo, int flag)
{
    // Opens its own job and commits it, so a call is a complete conversion step. Calling it from
    // inside another step would start a second transaction beside the first.
    TUpgradeJob job(db, workNo);
    auto &t = job.Table<T>(0);
    ForEachRow(t, [&] {
        t.Edit();
        t.SetFlagBoolean(flag, true);
        t.Post();
    });
    job.Commit();
}

// Compares the first three characters, with case. Callers that replace the prefix take the rest
// with mid(3), which relies on this length.
bool BeginsWithCUU(const QString &code)
{
    return code.startsWith(QLatin1String("CUU"));
}

} // namespace

// ---------------------------------------------------------------- the chain

std::span<const TDbZQ::TUpgradeStep> TDbZQ::UpgradeSteps()
{
    // The entries are in ascending order and run in that order, because later steps build on
    // earlier ones: Upgrade47000 copies unit-quantity rows to the table in which Upgrade50000 then
    // edits them. The entry with a null method stands for Upgrade201800, whose signature differs.
    // New steps belong at the end with a higher threshold.
    static const TUpgradeStep steps[] = {
        {0x30000, &TDbZQ::Upgrade30000},
        {0x40000, &TDbZQ::Upgrade40000},
        {0x45000, &TDbZQ::Upgrade45000},
        {0x46000, &TDbZQ::Upgrade46000},
        {0x47000, &TDbZQ::Upgrade47000},
        {0x50000, &TDbZQ::Upgrade50000},
        {0x50300, &TDbZQ::Upgrade50300},
        {0x200800, &TDbZQ::Upgrade200800},
        {0x201000, &TDbZQ::Upgrade201000},
        {0x201100, &TDbZQ::Upgrade201100},
        {0x201101, &TDbZQ::Upgrade201101},
        {0x201200, &TDbZQ::Upgrade201200},
        {0x201300, &TDbZQ::Upgrade201300},
        {0x201301, &TDbZQ::Upgrade201301},
        {0x201700, &TDbZQ::Upgrade201700},
        {0x201701, &TDbZQ::Upgrade201701},
        {0x201800, nullptr},
        {0x201900, &TDbZQ::Upgrade201900},
        {0x202000, &TDbZQ::Upgrade202000},
    };
    return steps;
}

// Walks the chain once and runs the steps whose threshold lies above the file's version. Each step
// commits its own transaction, so when a later one throws, the earlier conversions are already in
// the work tables. Several steps shift, negate or scale values and must not run twice on the same
// data.
void TDbZQ::UpgradeWork(const TDBVerList &version, const QString &workNo, bool asPriceSheets,
                        const std::function<void()> &afterStep)
{
    for (const TUpgradeStep &step : UpgradeSteps()) {
        // A file at 0x50000 skips the step with that same threshold and starts with 0x50300.
        if (step.Threshold <= version.Number)
            continue;
        // A null entry is taken to mean Upgrade201800, the one step that needs the choice about
        // price sheets. A second null entry in the table would run that method again.
        if (step.Run)
            (this->*step.Run)(version, workNo);
        else
            Upgrade201800(version, workNo, 0, asPriceSheets);
        // Called after each step that ran and not for skipped ones; an empty function is allowed.
        // By then the step has returned and its tables are released.
        if (afterStep)
            afterStep();
    }
}

// ---------------------------------------------------------------- below 0x30000

namespace {

const QString kCalcBlock = QStringLiteral("%blcalc");

// Moves every root element Name of Doc into the root block Block (made when missing), under
// NewName when one is given.
void MoveInto(TXMLTag &doc, const QString &block, const QString &name,
              const QString &newName = QString())
{
    // The target block is requested inside the loop, so a document without such items does not
    // gain an empty block. The source items are searched among the root's direct children, which
    // is why items already inside a block are not moved again.
    TXMLNode *root = Root(doc);
    for (TXMLNode *item : Children(root, name))
        doc.MoveNode(doc.ForceNode(root, {block}), item, newName);
}

// Items are moved name by name in the order given, so the list also sets the order of the elements
// inside the block.
void MoveInto(TXMLTag &doc, const QString &block, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        MoveInto(doc, block, QString::fromLatin1(name));
}

// Renames every root element Name of Doc (it goes to the end of the root).
void RenameItems(TXMLTag &doc, const char *name, const QString &newName)
{
    for (TXMLNode *item : Children(Root(doc), QString::fromLatin1(name)))
        doc.MoveNode(Root(doc), item, newName);
}

void DeleteItems(TXMLTag &doc, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        for (TXMLNode *item : Children(Root(doc), QString::fromLatin1(name)))
            doc.DeleteNode(item);
}

// The numbers held by the elements Name below Node.
std::vector<qint32> NumbersOf(TXMLTag &doc, TXMLNode *node, const QString &name)
{
    std::vector<qint32> numbers;
    for (TXMLNode *n : Children(node, name))
        numbers.push_back(StrToIntSafe(doc.ReadText(n, QString())));
    return numbers;
}

// The attachments a block names: every "%atc" of its "%skh" "%att".
std::vector<qint32> NamedAttachments(TXMLTag &doc)
{
    // Looks for %skh directly under the root, its place in the old layout. It therefore has to be
    // called before MoveInto carries %skh into the %blsrkb block.
    return NumbersOf(doc, doc.FindNode(Root(doc), {QStringLiteral("%skh"), QStringLiteral("%att")}),
                     QStringLiteral("%atc"));
}

// The figures a calculation block names: its "%fig" and that of each of its lines.
std::vector<qint32> NamedFigures(TXMLTag &doc)
{
    // Looks inside the calculation block, where the old figure items arrive through MoveInto. It
    // gives the right list only after that move.
    TXMLNode *calc = doc.FindNode(Root(doc), {kCalcBlock});
    std::vector<qint32> codes = NumbersOf(doc, calc, QStringLiteral("%fig"));
    for (TXMLNode *line : Children(calc, QStringLiteral("line")))
        for (qint32 code : NumbersOf(doc, line, QStringLiteral("%fig")))
            codes.push_back(code);
    return codes;
}

// The rounding items of an old tree node, as written: method (a rounding-kind index) and digits
// of its quantity (A), of its sheets' results (S) and of their computed columns (C).
struct TOldRoundings
{
    // The values index the arrays below and the two name tables in the constructor, so their order
    // must match: A reads %amcal and %aketa, S reads %smcal and %sketa, C reads %cmcal and %cketa.
    enum TPair { A, S, C };
    // An optional keeps a missing item apart from one that is present but empty. Has counts the
    // second as given, and PairText writes it out.
    std::optional<QString> Method[3];
    std::optional<QString> Digits[3];

    TOldRoundings() = default;
    explicit TOldRoundings(TXMLTag &doc)
    {
        static const char *const methods[] = {"%amcal", "%smcal", "%cmcal"};
        static const char *const digits[] = {"%aketa", "%sketa", "%cketa"};
        for (int i = 0; i < 3; ++i) {
            Method[i] = doc.GetNodeText(Root(doc), QString::fromLatin1(methods[i]));
            Digits[i] = doc.GetNodeText(Root(doc), QString::fromLatin1(digits[i]));
        }
    }
    bool Has(TPair pair) const { return Method[pair] || Digits[pair]; }
    // A rounding text that gives the pair's items (those present) to the named target.
    QString Text(TPair pair, const char *methodTag, const char *digitsTag) const
    {
        return PairText(Method[pair], Digits[pair], methodTag, digitsTag);
    }
    static QString PairText(const std::optional<QString> &method,
                            const std::optional<QString> &digits, const char *methodTag,
                            const char *digitsTag)
    {
        // Builds a small tag text under the names the rounding services expect. An item that is
        // missing is left out, not written empty, and with both missing the text describes a bare
        // root.
        TXMLTag doc;
        TXMLNode *root = doc.ForceRoot();
        if (method)
            doc.WriteString(root, *method, QString::fromLatin1(methodTag));
        if (digits)
            doc.WriteString(root, *digits, QString::fromLatin1(digitsTag));
        return doc.GetTagText();
    }
};

bool IsRoundedSheetEditor(int editor)
{
    // Editors 865 and 881 are not in this list: for them convertRow stores a rounding on the
    // calculation rows, whereas the editors listed here get theirs on the sheet.
    static const int editors[] = {769, 770, 785, 801, 802, 833, 849};
    return std::find(std::begin(editors), std::end(editors), editor) != std::end(editors);
}

} // namespace

// First collects the old roundings of the whole tree, then walks node by node: the rows of each
// sheet, the sheet, and last the node itself. Converted records get DELCOUNT 0 on the way, as do
// the attachments and figures they name, so a record that is not reached keeps the count it had.
// The design record and the Excel folders follow at the end.
void TDbZQ::Upgrade30000(const TDBVerList &, const QString &workNo)
{
    const IFormulaServices &formula = Formula();
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(1);
    auto &sl = job.Table<TTblSLW>(1);
    auto &added = job.Table<TTblSLW>(0);
    auto &cl = job.Table<TTblCLW>(1);
    auto &fg = job.Table<TTblFGW>(0);
    auto &ah = job.Table<TTblAHW>(0);
    auto &ex = job.Table<TTblEXW>(0);

    const int fTreeNo = Fld(tr, "TREENO"), fLevel = Fld(tr, "TREELEVEL"),
              fParent = Fld(tr, "PARENTNO"), fNodeText = Fld(tr, "TREESANSIKI");
    // The old roundings of every node, read before any node is converted: a general row takes
    // those of the item node it stands for.
    std::map<qint32, TOldRoundings> old;
    // This pass has to be complete before the main walk, since convertNode deletes these items
    // from the node's text while a row may still ask for the roundings of a node already
    // converted.
    ForEachRow(tr, [&] {
        TXMLTag doc;
        LoadTagText(doc, tr, fNodeText);
        old.emplace(tr.GetInteger(fTreeNo), TOldRoundings(doc));
    });

    // Sets the deletion count of the named records back to 0. A number without a record is passed
    // over, so a dangling reference does not stop the conversion.
    const auto revive = [](TMyTbl &table, const std::vector<qint32> &keys) {
        for (qint32 key : keys) {
            if (!table.FindKey({key}))
                continue;
            table.Edit();
            table.SetInteger(Fld(table, "DELCOUNT"), 0);
            table.Post();
        }
    };

    // A work-type summary of a level-2 node.
    const auto appendSummary = [&](qint32 treeNo) {
        // Uses the separate object added, so that appending does not move sl, which walks the
        // sheets of the current node. The key is fetched before Append and covers the new record
        // alone.
        const qint32 no = added.NewIntegerKey(slwSUMLISTNO);
        added.Append();
        added.SetInteger(slwSUMLISTNO, no);
        added.SetSmallint(slwCONNECTFLAG, 0);
        added.SetInteger(slwTREENO, treeNo);
        for (int f : {slwSUMLISTORDER, slwRENKEICODE, slwDELCOUNT})
            added.SetInteger(f, 0);
        added.SetSmallint(slwSENTAKUSIGN, 1);
        added.SetString(slwSUMLISTKUBN, SheetKindCode(skWorkTypeSummary));
        added.SetString(slwLISTNAME, SheetKindName(skWorkTypeSummary, 0xFFF000));
        for (int f : {slwLISTSYBT, slwSUMLISTTEKIYO, slwSUMLISTMARUME})
            added.SetString(f, QString());
        added.SetSmallint(slwSUMLISTKOJO, 0);
        // Runs over a block of neighbouring columns by index. It depends on the constants from
        // slwSUMLISTNUM1 to slwZENKSUMLISTNUM4 being consecutive.
        for (int f = slwSUMLISTNUM1; f <= slwZENKSUMLISTNUM4; ++f)
            added.SetFloat(f, 0);
        for (int flag = 0; flag <= 4; ++flag)
            added.SetFlag(flag, 0);
        added.SetFlagBoolean(slfProportional, false);
        added.SetFlagBoolean(slfFreeFormPrint, false);
        added.SetFlagBoolean(slfPrintMark, true);
        TXMLTag empty;
        added.SetXML(slwSUMLISTSANSIKI, &empty);
        added.Post();
    };

    // A calculation row of a sheet: its old items move into the blocks of its sheet's editor.
    const int fRowText = Fld(cl, "CALCLISTSANSIKI"), fRowKind = Fld(cl, "CALCLISTKUBN"),
              fRowRound = Fld(cl, "CALCLISTMARUME"), fRowOrder = Fld(cl, "CALCLISTORDER"),
              fRowNum1 = Fld(cl, "CALCLISTNUM1"), fRowDel = Fld(cl, "DELCOUNT");
    // The sheet's kind decides how the row is read, since the row's own kind column is overwritten
    // with the sheet's below. Attachments are revived before the first move, while %skh is still
    // at the root.
    const auto convertRow = [&](int kind, const QString &kindCode) {
        TXMLTag doc;
        LoadTagText(doc, cl, fRowText);
        revive(ah, NamedAttachments(doc));
        MoveInto(doc, QStringLiteral("%blsrkb"), {"%skh", "%skb"});
        TLsObj sheet;
        sheet.LsTyp = kind;
        QString rounding;
        // Which items belong to the calculation block depends on the editor. Items that no case
        // names stay at the root of the document.
        switch (SheetKindEditor(kind)) {
        case 769:
            MoveInto(doc, kCalcBlock, {"%dst", "%sec", "%wid", "%avr"});
            break;
        case 770:
            MoveInto(doc, kCalcBlock, {"%dst", "%sec"});
            // For the distance-volume kind the old width item holds what the block now calls %sec,
            // so it is renamed while moving. For the other kinds of this editor the empty name
            // keeps %wid.
            MoveInto(doc, kCalcBlock, QStringLiteral("%wid"),
                     SheetKindBase(kind) == skAvgDistanceVolume ? QStringLiteral("%sec")
                                                                : QString());
            MoveInto(doc, kCalcBlock, {"%avr"});
            break;
        case 785:
            // The value comes from the row's first number column. The old measuring items are then
            // dropped instead of being moved into the block.
            doc.WriteFloat(doc.ForceNode(Root(doc), {kCalcBlock}), cl.GetFloat(fRowNum1),
                           QStringLiteral("%val"));
            DeleteItems(doc, {"%dst", "%wid", "%avr"});
            break;
        case 801:
        case 802:
            MoveInto(doc, kCalcBlock, {"%typ", "%a", "%b", "%c", "%d", "%e", "%num"});
            break;
        case 833:
            MoveInto(doc, kCalcBlock,
                     {"%syo", "%kig", "%zis", "%sec", "%dst", "%wid", "%tjy", "%hjy"});
            break;
        case 849:
            MoveInto(doc, kCalcBlock, QStringLiteral("%syb"), QStringLiteral("%kig"));
            MoveInto(doc, kCalcBlock, {"%kei", "%dst", "%wid", "%tjy", "%hjy"});
            break;
        case 865:
            // The row's order column is used as a tree node number here. If that node is unknown,
            // the rounding stays empty.
            MoveInto(doc, kCalcBlock, {"line"});
            // The totals round as the item node the row stands for.
            if (const auto node = old.find(cl.GetInteger(fRowOrder)); node != old.end())
                formula.MergeSheetRounding(
                    sheet, TSheetRounding::Totals,
                    {node->second.Text(TOldRoundings::A, "%gmcal", "%gketa"),
                     node->second.Text(TOldRoundings::C, "%cmcal", "%cketa")},
                    rounding);
            break;
        case 881:
            MoveInto(doc, kCalcBlock, {"%alt", "%zcd", "%per", "%unt", "%fig", "line"});
            // The rounding items are read from the root and merged before DeleteItems removes
            // them. The %cmcal and %cketa pair is removed without being carried over.
            formula.MergeSheetRounding(
                sheet, TSheetRounding::Totals,
                {TOldRoundings::PairText(doc.GetNodeText(Root(doc), QStringLiteral("%mcal")),
                                         doc.GetNodeText(Root(doc), QStringLiteral("%keta")),
                                         "%zmcal", "%zketa")},
                rounding);
            DeleteItems(doc, {"%mcal", "%keta", "%cmcal", "%cketa"});
            break;
        default:
            break;
        }
        // Runs after the switch, because NamedFigures reads the calculation block that the switch
        // has just filled.
        const int base = SheetKindBase(kind);
        if (base == skGeneralCalc || base == skUnitQuantityCalc)
            revive(fg, NamedFigures(doc));
        cl.Edit();
        cl.SetInteger(fRowDel, 0);
        cl.SetString(fRowKind, kindCode);
        // Stays empty for the editors that merge no rounding above, so whatever the column held
        // before is cleared.
        cl.SetString(fRowRound, rounding);
        StoreTagText(doc, cl, fRowText);
        cl.Post();
    };

    // A sheet of a live node: a tally takes its kind's name, a calculation sheet the node's
    // roundings. The result column rounds as the node's sheets did, the computed column as their
    // columns did; steel and bar sheets round both with the node's first pair.
    const auto convertSheet = [&](int kind, const TOldRoundings &node) {
        // Editors 513 to 517 get a fresh name and those in the rounding list a rounding text. A
        // sheet outside both groups just has its deletion count reset.
        const int editor = SheetKindEditor(kind);
        sl.Edit();
        if (editor >= 513 && editor <= 517)
            sl.SetString(slwLISTNAME, SheetKindName(kind, 0xFFF000));
        if (IsRoundedSheetEditor(editor)) {
            TLsObj sheet;
            sheet.LsTyp = kind;
            const int base = SheetKindBase(kind);
            // Steel and bar sheets take one pair for both columns: the quantity's pair if either
            // of its items exists, else the pair of the sheets' results. So a node with just
            // %smcal rounds both columns by that.
            const bool ownColumns = base == skSteelCalc || base == skRebarCalc;
            const auto first = node.Has(TOldRoundings::A) ? TOldRoundings::A : TOldRoundings::S;
            QString text;
            // Both calls work on the same text: this one puts in the result column's rule, the
            // next adds the computed column's rule to it.
            formula.MergeSheetRounding(
                sheet, TSheetRounding::Single,
                {node.Text(ownColumns ? first : TOldRoundings::S, "%smcal", "%sketa")}, text);
            formula.MergeSheetRounding(
                sheet, TSheetRounding::Columns,
                {node.Text(ownColumns ? first : TOldRoundings::C, "%cmcal", "%cketa")}, text);
            sl.SetString(slwSUMLISTMARUME, text);
        }
        sl.SetInteger(slwDELCOUNT, 0);
        sl.Post();
    };

    // A live node: its rounding and unit conversion from its old quantity items, its blocks.
    const int fNodeRound = Fld(tr, "TREEMARUME"), fConvert = Fld(tr, "CONVERTTBL"),
              fUnit = Fld(tr, "MSYOTANI"), fNodeDel = Fld(tr, "DELCOUNT");
    // The attachments are revived before %skh moves, as in convertRow. The temporary tree object
    // carries just the level, which the rounding services take along with the rounding text.
    const auto convertNode = [&](const TOldRoundings &node) {
        TXMLTag doc;
        LoadTagText(doc, tr, fNodeText);
        revive(ah, NamedAttachments(doc));
        TTrObj obj;
        obj.TrLvl = tr.GetSmallint(fLevel);
        QString rounding;
        formula.MergeTreeRounding(obj, {node.Text(TOldRoundings::A, "%amcal", "%aketa")}, rounding);
        MoveInto(doc, QStringLiteral("%blsrkb"), {"%skh", "%skb"});
        RenameItems(doc, "%seko", QStringLiteral("%blseko"));
        RenameItems(doc, "%genk", QStringLiteral("%blgenk"));
        MoveInto(doc, kCalcBlock, {"%utc"});
        // The roundings are already in the map and in the new rounding text, so their old items
        // can go from the node.
        DeleteItems(doc, {"%amcal", "%aketa", "%smcal", "%sketa", "%cmcal", "%cketa"});
        tr.Edit();
        tr.SetString(fNodeRound, rounding);
        // The conversion text depends on the quantity rule, which in turn comes from the rounding
        // merged above. Computing it earlier would use the old rounding.
        tr.SetString(fConvert, formula.TreeConversionText(tr.GetString(fUnit),
                                                          formula.TreeQuantityRule(obj, rounding)));
        StoreTagText(doc, tr, fNodeText);
        tr.SetInteger(fNodeDel, 0);
        tr.Post();
    };

    ForEachRow(tr, [&] {
        const qint32 treeNo = tr.GetInteger(fTreeNo);
        // The map holds the number of every tree node, so a missing entry means the parent has no
        // record. Nodes with a parent of 0 or below count as top nodes and are converted.
        const qint32 parent = tr.GetInteger(fParent);
        if (tr.GetSmallint(fLevel) == 2)
            appendSummary(treeNo);
        // A node under a parent that is gone stays as the reader left it.
        if (parent > 0 && !old.count(parent))
            return;
        const TOldRoundings &node = old[treeNo];
        // Limits sl to the sheets of this node, and the range on cl further down limits the rows
        // to one sheet. The rows are converted before their sheet and the sheets before the node,
        // all with the node's roundings taken from the map.
        sl.SetRange({0, treeNo}, {0, treeNo});
        ForEachRow(sl, [&] {
            const QString kindCode = sl.GetString(slwSUMLISTKUBN);
            const int kind = SheetKindFromCode(kindCode);
            const qint32 sheetNo = sl.GetInteger(slwSUMLISTNO);
            cl.SetRange({sheetNo}, {sheetNo});
            ForEachRow(cl, [&] { convertRow(kind, kindCode); });
            convertSheet(kind, node);
        });
        convertNode(node);
    });

    // The design's quantity notes and the Excel folders' items go into their blocks.
    at.First();
    if (!at.Eof()) {
        TXMLTag doc;
        LoadXmlCopy(doc, at, atwKojiSansiki);
        // The design record is written back just when it has such notes; otherwise it is left
        // untouched.
        if (!Children(Root(doc), QStringLiteral("%genk")).empty()) {
            MoveInto(doc, QStringLiteral("%blgenk"), {"%genk"});
            at.Edit();
            at.SetXML(atwKojiSansiki, &doc);
            at.Post();
        }
    }
    const int fExcelText = Fld(ex, "EXCELSANSIKI");
    ForEachRow(ex, [&] {
        TXMLTag doc;
        LoadTagText(doc, ex, fExcelText);
        MoveInto(doc, QStringLiteral("%blexfl"), {"%xlnam", "%xlmem", "%xlvar"});
        ex.Edit();
        StoreTagText(doc, ex, fExcelText);
        ex.Post();
    });
    job.Commit();
}

// ---------------------------------------------------------------- up to 0x50300

void TDbZQ::Upgrade40000(const TDBVerList &, const QString &workNo)
{
    // Adds a node standing for the design above the old top level, then carries texts, flags and
    // links over to the newer layout. The order matters: the design record supplies the system,
    // city and master tree that the later loops use, and the new node's number must be known
    // before the old top nodes can be hung under it.
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(0);
    auto &sl = job.Table<TTblSLW>(0);
    // A second object on the sheet table, used by linkSheet to seek a sheet by number without
    // sharing a cursor with sl.
    auto &linked = job.Table<TTblSLW>(0);
    auto &cl = job.Table<TTblCLW>(0);
    auto &fg = job.Table<TTblFGW>(0);
    TTblTRM flags(this);
    // Serves as a record buffer for decoding: the master's total-flag text is put into its field
    // and the single flags are read back with GetFlag.
    flags.BufferOnly = true;

    qint16 system = 0, category = 0;
    QString city, workKind, workKindName;
    bool revised = false;
    TMemNodeView nodes;
    TMstLstTRM masters;
    at.First();
    if (!at.Eof()) {
        system = at.GetSmallint(Fld(at, "SYSTEMKUBN"));
        category = at.GetSmallint(Fld(at, "GYOMUKUBN"));
        city = at.GetString(Fld(at, "JICHITAICODE"));
        workKind = at.GetString(Fld(at, "KOJIKUBN"));
        workKindName = at.GetString(Fld(at, "KOJIKUBNNAME"));
        revised = at.GetSmallint(Fld(at, "KOJIUPCOUNT")) >= 1;
        TXMLTag doc;
        LoadXmlCopy(doc, at, atwKojiSansiki);
        TXMLNode *root = Root(doc);
        // The name block is moved within the same root, which amounts to renaming it.
        if (TXMLNode *names = doc.FindNode(root, {QStringLiteral("%tpna")}))
            doc.MoveNode(root, names, QStringLiteral("%bltpna"));
        at.Edit();
        at.SetXML(atwKojiSansiki, &doc);
        at.Post();
        LoadTreeMasterFor(*this, nullptr, &nodes, &masters, at, false);
        masters.Sort();
    }

    // The node that stands for the design.
    const qint32 top = tr.NewIntegerKey(Fld(tr, "TREENO"));
    tr.Append();
    tr.SetInteger(Fld(tr, "TREENO"), top);
    tr.SetSmallint(Fld(tr, "TREELEVEL"), 1);
    for (const char *f : {"PARENTNO", "TREEORDER", "RENKEICODE", "DELCOUNT"})
        tr.SetInteger(Fld(tr, f), 0);
    tr.SetSmallint(Fld(tr, "SENTAKUSIGN"), 1);
    tr.SetSmallint(Fld(tr, "HONFUTAIKUBN"), 0);
    for (const char *f :
         {"MSYOCODESEQ", "KANRICODE", "MSYOKIKA", "MSYOKIKA2", "CONVERTTBL", "TREEMARUME", "TEKIYO",
          "PLANTEKIYO", "GSUMTEKIYO", "STARTYMD", "FLAG", "TOTALFLAG", "SYUKEITAIKUBN",
          "KASETUKOUFLAG", "SYUKOUSYUCODE", "SEKISANSIKI"})
        tr.SetString(Fld(tr, f), QString());
    tr.SetString(Fld(tr, "MSYOCODE"), workKind);
    tr.SetString(Fld(tr, "MSYONAME"), workKindName);
    tr.SetString(Fld(tr, "MSYOTANI"), QStringLiteral("式"));
    tr.SetString(Fld(tr, "LISTKUBN"), QStringLiteral("00000"));
    // The previous quantities are 1 when the design has been revised at least once and 0 for a
    // first version. The current quantities below are 1 in both cases, and the contract figures
    // start at 0.
    for (const char *f : {"ZENKCALCHOZNNUM", "ZENKCALCNUM", "ZENKPLANHOZNNUM", "ZENKPLANNUM"})
        tr.SetFloat(Fld(tr, f), revised ? 1 : 0);
    for (const char *f : {"KONKCALCNUM", "KONKPLANNUM"})
        tr.SetFloat(Fld(tr, f), 1);
    for (const char *f : {"ZENKKEIYAKHOZNNUM", "ZENKKEIYAKNUM", "KONKKEIYAKNUM", "ZOUGENNUM"})
        tr.SetFloat(Fld(tr, f), 0);
    for (const char *f : {"ZENKVOLEXIST", "KONKVOLEXIST", "ZENKPLANVOLEXIST", "KONKPLANVOLEXIST",
                          "ZENKKEIYAKVOLEXIST", "KONKKEIYAKVOLEXIST"})
        tr.SetSmallint(Fld(tr, f), 0);
    {
        TXMLTag doc;
        doc.WriteString(doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blcalc")}), workKind,
                        QStringLiteral("%trdna"));
        StoreTagText(doc, tr, Fld(tr, "TREESANSIKI"));
    }
    tr.Post();

    // Parents of the old top level, and the total flags of the tree master.
    TXMLTag &doc = ScratchXml1;
    const int fParent = Fld(tr, "PARENTNO"), fCode = Fld(tr, "MSYOCODE"),
              fText = Fld(tr, "TREESANSIKI");
    bool topIncomplete = false;
    ForEachRow(tr, [&] {
        // In the old layout -1 marked a node without a parent. The new design node was stored with
        // 0, so this test does not catch it and it does not become its own child.
        const bool wasTop = tr.GetInteger(fParent) == -1;
        LoadTagText(doc, tr, fText);
        TMasterNode *master =
            FindTreeMasterNode(nodes, masters, tr.GetString(fCode), category, &doc);
        const TMstItmTRM *item = master ? nodes.Item(master) : nullptr;
        // A node that neither changes its parent nor has a master entry needs no writing.
        if (!wasTop && !item)
            return;
        tr.Edit();
        if (wasTop)
            tr.SetInteger(fParent, top);
        if (item) {
            // The four material flags are copied one by one from the decoded master text, so the
            // node's other flags keep their values.
            flags.SetString(trmTOTALFLAG, item->Str(trmTOTALFLAG));
            for (int i = 0; i < 4; ++i)
                tr.SetFlag(trfMaterialFlags + i, flags.GetFlag(i));
        }
        tr.Post();
        if (wasTop && tr.GetFlag(trfIncomplete) == 1)
            topIncomplete = true;
    });
    // Done after the walk, because FindKey would have moved the cursor of the table being walked.
    // The design node counts as incomplete as soon as one of the old top nodes does.
    if (tr.FindKey({top})) {
        tr.Edit();
        tr.SetFlag(trfIncomplete, topIncomplete ? 1 : 0);
        tr.Post();
    }

    // Figures, linked sheets and texts of the calculation lines; material flags.
    auto figure = [&](const QString &code, const QString &angle) {
        // An empty code or one without a figure record leaves the figure table alone. Otherwise
        // the angle kept on the calculation line moves to the figure itself, and three display
        // switches are set to 1.
        if (code.isEmpty() || !fg.FindKey({StrToIntSafe(code)}))
            return;
        TXMLTag form;
        LoadTagText(form, fg, Fld(fg, "FIGRFORM"));
        TXMLNode *block = form.ForceNode(Root(form), {QStringLiteral("%blfigr")});
        form.WriteString(block, angle, QStringLiteral("%figangle"));
        for (const char *k : {"%holdaspect", "%reforiginal", "%prnautosize"})
            form.WriteInteger(block, 1, QString::fromLatin1(k));
        fg.Edit();
        StoreTagText(form, fg, Fld(fg, "FIGRFORM"));
        fg.Post();
    };
    auto linkSheet = [&](TXMLNode *line) {
        // A line pointing to a sheet that does not exist is passed over.
        if (!linked.FindKey({StrToIntSafe(doc.ReadString(line, QStringLiteral("%cln")))}))
            return;
        TXMLTag sheet;
        LoadXmlCopy(sheet, linked, Fld(linked, "SUMLISTSANSIKI"));
        TXMLNode *block = sheet.ForceNode(Root(sheet), {QStringLiteral("%blcln")});
        // Each entry gives the item on the line, the sheet's total column, the label and the
        // target item. A %cla text of 1 with a first total of 12.5 is stored as 1,12.5,E-合計 in
        // %claval. An item missing on the line writes nothing.
        const char *const parts[][4] = {{"%cla", "SUMLISTNUM1", ",E-合計", "%claval"},
                                        {"%clb", "SUMLISTNUM2", ",H-合計", "%clbval"},
                                        {"%clc", "SUMLISTNUM3", ",K-合計", "%clcval"}};
        for (const auto &p : parts) {
            const auto source = doc.GetNodeText(line, QString::fromLatin1(p[0]));
            if (!source)
                continue;
            sheet.WriteString(block,
                              *source + QLatin1Char(',') +
                                  FloatToPlainStr(linked.GetFloat(Fld(linked, p[1]))) +
                                  QString::fromUtf8(p[2]),
                              QString::fromLatin1(p[3]));
        }
        linked.Edit();
        linked.SetXML(Fld(linked, "SUMLISTSANSIKI"), &sheet);
        linked.Post();
    };
    TTblZAM &materials = *TblZAM;
    materials.Open();
    // The material table is a member and outlives this step, so it is closed by the guard even
    // when a row throws.
    auto closeMaterials = qScopeGuard([&] { materials.Close(); });
    materials.SelectIndex(0);
    const int fKind = Fld(cl, "CALCLISTKUBN"), fRow = Fld(cl, "CALCLISTSANSIKI"),
              fOrder = Fld(cl, "CALCLISTORDER"), fRound = Fld(cl, "CALCLISTMARUME");
    ForEachRow(cl, [&] {
        const int kind = KindOf(cl, fKind);
        const int base = SheetKindBase(kind);
        if (base != skGeneralCalc && base != skUnitQuantityCalc)
            return;
        LoadTagText(doc, cl, fRow);
        TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
        // The header row of a unit-quantity sheet, with variant 0 and order 0, keeps its figure
        // directly in the calculation block. The other rows keep theirs in the line elements.
        const bool unitFigure =
            base == skUnitQuantityCalc && SheetKindVariant(kind) == 0 && cl.GetInteger(fOrder) == 0;
        bool changed = false;
        if (unitFigure) {
            figure(doc.ReadString(calc, QStringLiteral("%fig")),
                   doc.ReadString(calc, QStringLiteral("%fag")));
        } else {
            for (TXMLNode *line : Children(calc, QStringLiteral("line"))) {
                const QString type = doc.ReadString(line, QStringLiteral("%typ"));
                if (type == QStringLiteral("全体図") || type == QStringLiteral("詳細図") ||
                    type == QStringLiteral("参照図")) {
                    figure(doc.ReadString(line, QStringLiteral("%fig")),
                           doc.ReadString(line, QStringLiteral("%fag")));
                } else if (type == QStringLiteral("計算書")) {
                    linkSheet(line);
                } else if (const auto text = doc.GetNodeText(line, QStringLiteral("%txt"))) {
                    QString t = doc.ReadText(line, QStringLiteral("%txt"));
                    // Number signs, half-width and full-width, stand for double quotes in the old
                    // texts and are turned into the quote of the same width.
                    t.replace(QLatin1Char('#'), QLatin1Char('"'))
                        .replace(QStringLiteral("＃"), QStringLiteral("”"));
                    doc.WriteString(line, t, QStringLiteral("%txt"));
                    changed = true;
                }
            }
        }
        cl.Edit();
        if (changed)
            StoreTagText(doc, cl, fRow);
        // For this variant the general rounding did not exist separately, so it starts as a copy
        // of the computed column's rounding.
        if (base == skGeneralCalc && SheetKindVariant(kind) == 0x100) {
            TXMLTag rounding;
            LoadTagText(rounding, cl, fRound);
            TXMLNode *root = Root(rounding);
            rounding.WriteString(root, rounding.ReadString(root, QStringLiteral("%cmcal")),
                                 QStringLiteral("%gmcal"));
            rounding.WriteString(root, rounding.ReadString(root, QStringLiteral("%cketa")),
                                 QStringLiteral("%gketa"));
            StoreTagText(rounding, cl, fRound);
        }
        if (base == skUnitQuantityCalc) {
            const QString item = doc.ReadString(calc, QStringLiteral("%zcd"));
            // The range covers the entries of one item for this system and city. Without an entry
            // the row keeps the material flags it has.
            materials.SetRange({system, city, item}, {system, city, item});
            materials.Last(); // the row of the latest start date
            if (!materials.IsEmpty())
                for (int i = 0; i < 4; ++i)
                    cl.SetFlag(rfMaterialFlags + i, materials.GetFlag(i));
        }
        cl.Post();
    });

    // Cell maps of the older layouts become cells of the sheet's data.
    const int fSlKind = Fld(sl, "SUMLISTKUBN"), fSheet = Fld(sl, "SUMLISTSANSIKI");
    ForEachRow(sl, [&] {
        TXMLTag sheet;
        LoadXmlCopy(sheet, sl, fSheet);
        TXMLNode *root = sheet.FindRoot();
        TXMLNode *map = sheet.FindNode(root, {QStringLiteral("%bltmap")});
        if (!map)
            return;
        const int base = SheetKindBase(KindOf(sl, fSlKind));
        // Zero in the first place means the kind has no target columns. The old map is then still
        // deleted below, but no cells are written.
        std::array<int, 3> columns{};
        if (base == skAvgSectionVolume || base == skAvgWidthArea || base == skAvgSlopeArea)
            columns = {3, 6, 9};
        else if (base == skAvgDistanceVolume || base == skAvgDistanceArea)
            columns = {4, 6, 8};
        if (columns[0] != 0) {
            TXMLNode *cells = sheet.ForceNode(root, {QStringLiteral("%celldata")});
            // The three map texts land in row 1: for the section volume %tnas1 goes to column 3,
            // %tnas2 to 6 and %tnas3 to 9. Upgrade201301 later moves row 1 down to row 2.
            for (int i = 0; i < 3; ++i)
                sheet.WriteString(
                    cells, sheet.ReadString(map, QStringLiteral("%tnas%1").arg(i + 1)),
                    TXMLTag::MakeTagName(QStringLiteral("%cell"), columns[size_t(i)], 1));
        }
        sheet.DeleteNode(map);
        sl.Edit();
        sl.SetXML(fSheet, &sheet);
        sl.Post();
    });
    job.Commit();
}

// Resets the design's number counters and hands out new codes from them, moves the odd layout
// variants to even ones on sheets and rows alike, and fills in items that newer calculations
// expect.
void TDbZQ::Upgrade45000(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    // A second object on the design record, which stays positioned on it while the codes are
    // numbered.
    auto &counters = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(0);
    auto &sl = job.Table<TTblSLW>(0);
    auto &cl = job.Table<TTblCLW>(0);
    qint16 system = 0;
    at.First();
    if (!at.Eof()) {
        system = at.GetSmallint(Fld(at, "SYSTEMKUBN"));
        at.Edit();
        for (int f : {atwTaikeiSpNo, atwKojiSpNo, atwKojiSpL4No, atwKojiSpL5No})
            at.SetInteger(f, 0);
        at.Post();
    }
    // Positioned after the counters were set to 0 and posted, so the numbering begins from the
    // reset values.
    counters.First();

    const int fCode = Fld(tr, "MSYOCODE"), fLevel = Fld(tr, "TREELEVEL");
    ForEachRow(tr, [&] {
        if (!tr.GetString(fCode).startsWith(QLatin1Char('A')))
            return;
        const int level = tr.GetSmallint(fLevel);
        const bool municipal = system == 201;
        // Level 4 and deeper nodes share one counter with the nodes of system 201; the rest count
        // separately. MsyoCodeForm gets the same two facts, so counter and code form have to be
        // chosen alike.
        const int counter = (municipal || level > 3) ? atwKojiSpL4No : atwKojiSpNo;
        const QString code = MsyoCodeForm(municipal, level, NextATWNumber(counters, counter, true));
        tr.Edit();
        tr.SetString(fCode, code);
        tr.Post();
    });

    const int fSlKind = Fld(sl, "SUMLISTKUBN");
    ForEachRow(sl, [&] {
        const int kind = KindOf(sl, fSlKind);
        if (RenumberedLayout(kind) == kind)
            return;
        sl.Edit();
        sl.SetString(fSlKind, SheetKindCode(RenumberedLayout(kind)));
        sl.Post();
    });

    const int fClKind = Fld(cl, "CALCLISTKUBN"), fText = Fld(cl, "CALCLISTSANSIKI"),
              fNum1 = Fld(cl, "CALCLISTNUM1");
    TXMLTag &doc = ScratchXml1;
    ForEachRow(cl, [&] {
        const int kind = KindOf(cl, fClKind);
        const int base = SheetKindBase(kind);
        LoadTagText(doc, cl, fText);
        TXMLNode *calc = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blcalc")});
        bool changed = false;
        if (base == skGeneralRecord || base == skVolumeRecord || base == skAreaRecord ||
            base == skQuantityRecord) {
            // Record rows without a value item get it from the first number column. An existing
            // %val is kept even if it differs from that column.
            if (!doc.FindNode(calc, {QStringLiteral("%val")})) {
                calc = doc.ForceNode(Root(doc), {QStringLiteral("%blcalc")});
                doc.WriteFloat(calc, cl.GetFloat(fNum1), QStringLiteral("%val"));
                changed = true;
            }
        }
        if ((base == skAvgSectionVolume || base == skAvgWidthArea || base == skAvgSlopeArea) &&
            doc.FindNode(calc, {QStringLiteral("%dst")})) {
            for (const char *k :
                 {"%avr", "%avr2", "%avr3", "%wid", "%wid2", "%wid3", "%sec", "%sec2", "%sec3"}) {
                const QString name = QString::fromLatin1(k);
                // A blank item is written as 0, while an item that is missing altogether stays
                // missing. The whole check applies just to rows that have a distance item.
                if (const auto v = doc.GetNodeText(calc, name); v && v->trimmed().isEmpty()) {
                    doc.WriteString(calc, QStringLiteral("0"), name);
                    changed = true;
                }
            }
        }
        QString newCode;
        // The rows follow the same renumbering as their sheets above. Changing just one side would
        // leave a sheet and its rows with different kinds.
        if (RenumberedLayout(kind) != kind)
            newCode = SheetKindCode(RenumberedLayout(kind));
        if (base == skUnitQuantityCalc &&
            doc.ReadString(calc, QStringLiteral("%zcd")).startsWith(QLatin1Char('A'))) {
            // Codes beginning with A are replaced by numbered ones, for example OPZ00007 when the
            // counter yields 7.
            doc.WriteString(calc, FiveDigits("OPZ", NextATWNumber(counters, atwKojiSpL5No, true)),
                            QStringLiteral("%zcd"));
            changed = true;
        }
        // Rows with neither a changed text nor a new kind are not written at all.
        if (!changed && newCode.isEmpty())
            return;
        cl.Edit();
        if (changed)
            StoreTagText(doc, cl, fText);
        if (!newCode.isEmpty())
            cl.SetString(fClKind, newCode);
        cl.Post();
    });
    job.Commit();
}

// Marks nodes, sheets and rows as revised or not, depending on the design's revision count, and
// switches on the print mark for nodes and sheets.
void TDbZQ::Upgrade46000(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(0);
    auto &sl = job.Table<TTblSLW>(0);
    auto &cl = job.Table<TTblCLW>(0);
    bool revised = false;
    at.First();
    if (!at.Eof()) {
        revised = at.GetSmallint(Fld(at, "KOJIUPCOUNT")) > 0;
        TXMLTag doc;
        LoadXmlCopy(doc, at, atwKojiSansiki);
        TXMLNode *sel = doc.ForceNode(Root(doc), {QStringLiteral("%blprntsel")});
        doc.WriteInteger(sel, 1, QStringLiteral("%am000"));
        doc.WriteInteger(sel, 1, QStringLiteral("%as000"));
        at.Edit();
        at.SetXML(atwKojiSansiki, &doc);
        at.Post();
    }
    for (TMyTbl *t : {static_cast<TMyTbl *>(&tr), static_cast<TMyTbl *>(&sl)})
        ForEachRow(*t, [&] {
            t->Edit();
            // Nodes and sheets share this loop and the node constants are used for both. The
            // assertion stops the build if the flag positions of the two tables should ever
            // differ.
            static_assert(int(trfRevised) == int(slfRevised) &&
                          int(trfPrintMark) == int(slfPrintMark));
            t->SetFlag(trfRevised, revised ? 1 : 0);
            t->SetFlagBoolean(trfPrintMark, true);
            t->Post();
        });
    ForEachRow(cl, [&] {
        cl.Edit();
        cl.SetFlag(rfRevised, revised ? 1 : 0);
        cl.Post();
    });
    job.Commit();
}

// Copies the unit-quantity rows from the general row table into the table of their own. From then
// on the steps look for them in tl, while cl serves the other calculation rows.
void TDbZQ::Upgrade47000(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &cl = job.Table<TTblCLW>(0);
    auto &tl = job.Table<TTblTLW>(0);
    // Delete puts the cursor on the following row, so the loop has no Next. Stepping on as
    // ForEachRow does would leave every second row behind. Emptying the table first keeps the
    // copied numbers from meeting old ones.
    for (tl.First(); !tl.Eof();)
        tl.Delete();
    const int fKind = Fld(cl, "CALCLISTKUBN"), fText = Fld(cl, "CALCLISTSANSIKI"),
              fOrder = Fld(cl, "CALCLISTORDER");
    // Goes through a variant, so one helper serves text, number and memo columns whose names
    // differ in the two tables.
    auto copy = [&](const char *to, const char *from) {
        tl.SetVariant(Fld(tl, to), cl.GetVariant(Fld(cl, from)));
    };
    ForEachRow(cl, [&] {
        if (SheetKindBase(KindOf(cl, fKind)) != skUnitQuantityCalc)
            return;
        const qint32 order = cl.GetInteger(fOrder);
        ScratchXml1.SetTagText(cl.GetString(fText));
        const QString itemCode = ScratchXml1.ReadString(
            ScratchXml1.FindNode(ScratchXml1.FindRoot(), {QStringLiteral("%blcalc")}),
            QStringLiteral("%zcd"));
        tl.Append();
        // The row keeps its number from the old table.
        tl.SetInteger(Fld(tl, "TANSLISTNO"), cl.GetInteger(Fld(cl, "CALCLISTNO")));
        // Order 0 marks the root row of a sheet and gets level 0; the others get level 6. The
        // parent number is 0 for both.
        tl.SetSmallint(Fld(tl, "TANSLISTLEVEL"), order != 0 ? 6 : 0);
        tl.SetInteger(Fld(tl, "PARENTNO"), 0);
        tl.SetInteger(Fld(tl, "TANSLISTORDER"), order);
        copy("SUMLISTNO", "SUMLISTNO");
        copy("RENKEICODE", "RENKEICODE");
        copy("DELCOUNT", "DELCOUNT");
        copy("SENTAKUSIGN", "SENTAKUSIGN");
        copy("TANSLISTKUBN", "CALCLISTKUBN");
        tl.SetString(Fld(tl, "ZAIRCODE"), itemCode);
        for (const char *f : {"TANICODE", "TANSLISTKIKA2", "CONVERTTBL"})
            tl.SetString(Fld(tl, f), QString());
        copy("TANSLISTNAME", "CALCLISTNAME");
        copy("TANSLISTICHI", "CALCLISTICHI");
        copy("TANSLISTKIKA", "CALCLISTKIKA");
        copy("TANSLISTMARUME", "CALCLISTMARUME");
        copy("TANSLISTTEKIYO", "CALCLISTTEKIYO");
        copy("TANSLISTKOJO", "CALCLISTKOJO");
        copy("TANSLISTNUM1", "CALCLISTNUM1");
        copy("TANSLISTNUM2", "CALCLISTNUM2");
        copy("ZENKTANSLISTNUM1", "ZENKCALCLISTNUM1");
        copy("ZENKTANSLISTNUM2", "ZENKCALCLISTNUM2");
        tl.SetFloat(Fld(tl, "TANSPLANNUM"), 0);
        tl.SetFloat(Fld(tl, "ZENKTANSPLANNUM"), 0);
        copy("ZENKVOLEXIST", "ZENKVOLEXIST");
        copy("KONKVOLEXIST", "KONKVOLEXIST");
        copy("TANSLISTANSWER", "CALCLISTANSWER");
        copy("FLAG", "FLAG");
        copy("TOTALFLAG", "TOTALFLAG");
        copy("TANSLISTSANSIKI", "CALCLISTSANSIKI");
        tl.Post();
        cl.Edit();
        // The source row is not deleted but marked with -1 in its deletion count, after its copy
        // has been posted. The copy took the original count beforehand.
        cl.SetInteger(Fld(cl, "DELCOUNT"), -1);
        cl.Post();
    });
    job.Commit();
}

// Renames the square-root function in stored formulas: in the cells of free-form sheets, then in
// the text and display items of calculation rows. Records whose formulas come back unchanged are
// not written.
void TDbZQ::Upgrade50000(const TDBVerList &, const QString &workNo)
{
    const IFormulaServices &formula = Formula();
    TUpgradeJob job(*this, workNo);
    auto &sl = job.Table<TTblSLW>(0);
    auto &cl = job.Table<TTblCLW>(0);
    auto &tl = job.Table<TTblTLW>(0);
    const int fKind = Fld(sl, "SUMLISTKUBN"), fSheet = Fld(sl, "SUMLISTSANSIKI");
    ForEachRow(sl, [&] {
        if (SheetKindBase(KindOf(sl, fKind)) != skFreeForm)
            return;
        TXMLTag sheet;
        LoadXmlCopy(sheet, sl, fSheet);
        bool changed = false;
        for (TXMLNode *cell :
             Children(sheet.FindNode(sheet.FindRoot(), {QStringLiteral("%celldata")}))) {
            const QString text = sheet.ReadText(cell, QString());
            const QStringList lines = formula.RenameSqrFunction(text, false);
            // The service returns a list of lines and a cell takes the first. An empty list or an
            // identical text leaves the cell as it is.
            if (lines.isEmpty() || lines.first() == text)
                continue;
            sheet.WriteString(cell, lines.first(), QString());
            changed = true;
        }
        if (!changed)
            return;
        sl.Edit();
        sl.SetXML(fSheet, &sheet);
        sl.Post();
    });
    TXMLTag &doc = ScratchXml1;
    struct Rows
    {
        TMyTbl *Table;
        const char *Kind;
        const char *Text;
        int Base;
    };
    // General rows are searched in cl and unit-quantity rows in tl, since Upgrade47000 has moved
    // the latter. The base kind keeps the marked copies left in cl out of the walk.
    for (const Rows &r : {Rows{&cl, "CALCLISTKUBN", "CALCLISTSANSIKI", skGeneralCalc},
                          Rows{&tl, "TANSLISTKUBN", "TANSLISTSANSIKI", skUnitQuantityCalc}}) {
        TMyTbl &t = *r.Table;
        const int fRowKind = Fld(t, r.Kind), fText = Fld(t, r.Text);
        ForEachRow(t, [&] {
            if (SheetKindBase(KindOf(t, fRowKind)) != r.Base)
                return;
            LoadTagText(doc, t, fText);
            bool changed = false;
            // The block kept from before the last change is converted together with the current
            // one, so both use the same function name.
            for (const char *block : {"%blcalc_old", "%blcalc"})
                for (TXMLNode *line :
                     Children(doc.FindNode(doc.FindRoot(), {QString::fromLatin1(block)}),
                              QStringLiteral("line")))
                    for (const char *item : {"%txt", "%dsp"}) {
                        const QString name = QString::fromLatin1(item);
                        if (!doc.GetNodeText(line, name))
                            continue;
                        const QString text = doc.ReadText(line, name);
                        const QString rebuilt =
                            formula.RenameSqrFunction(text, true).join(QStringLiteral("\r\n"));
                        if (rebuilt == text)
                            continue;
                        doc.WriteString(line, rebuilt, name);
                        changed = true;
                    }
            if (!changed)
                return;
            t.Edit();
            StoreTagText(doc, t, fText);
            t.Post();
        });
    }
    job.Commit();
}

void TDbZQ::Upgrade50300(const TDBVerList &, const QString &workNo)
{
    // Unlike most steps this one passes the flag as a bare number; the helper does the walk and
    // the commit.
    SetFlagOnEveryRow<TTblTLW>(*this, workNo, 22);
}

// ---------------------------------------------------------------- 0x200800 to 0x201301

void TDbZQ::Upgrade200800(const TDBVerList &, const QString &workNo)
{
    // Sets the counted flag on every unit-quantity row and copies the contract data found in a
    // row's text into a link record of its own. The row's text is not written back, so the source
    // elements remain in it.
    TUpgradeJob job(*this, workNo);
    auto &tl = job.Table<TTblTLW>(1);
    auto &kr = job.Table<TTblKRW>(0);
    const int fText = Fld(tl, "TANSLISTSANSIKI");
    // The next free number is asked for once and then counted up here, one for each record
    // appended.
    qint32 next = TTblKRW::NextRenkeiNo(kr, QStringLiteral("D"), TTblKRW::fRenkeiNo);
    TXMLTag &doc = ScratchXml1;
    ForEachRow(tl, [&] {
        tl.Edit();
        tl.SetFlagBoolean(rfCounted, true);
        tl.Post();
        LoadTagText(doc, tl, fText);
        const std::vector<TXMLNode *> contract =
            Children(doc.FindRoot(), QStringLiteral("%sp_tank_sou_d"));
        if (contract.empty())
            return;
        TXMLTag link;
        TXMLNode *root = link.ForceRoot();
        // A link record holds the first contract element, followed by all the detail elements of
        // the row. Further contract elements are not copied.
        link.CopyNode(root, contract.front());
        for (TXMLNode *e : Children(doc.FindRoot(), QStringLiteral("%sp_tank_uwk_e")))
            link.CopyNode(root, e);
        kr.Append();
        kr.SetString(TTblKRW::fRecordId, QStringLiteral("D"));
        kr.SetInteger(TTblKRW::fRenkeiNo, next++);
        kr.SetString(TTblKRW::fDataHozon, link.GetTagText());
        kr.Post();
    });
    job.Commit();
}

// Puts the design into the general category and marks the selected nodes, sheets and rows as
// incomplete, so that their results count as due for calculation.
void TDbZQ::Upgrade201000(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(0);
    auto &sl = job.Table<TTblSLW>(0);
    auto &cl = job.Table<TTblCLW>(0);
    auto &tl = job.Table<TTblTLW>(0);
    // Falls back to 1 when no option carries the caption. If several do, the last one found
    // decides.
    qint16 general = 1;
    for (int i = 0; i < GyomuOptions.Count(); ++i)
        if (GyomuOptions[i]->Descriptor &&
            GyomuOptions[i]->Descriptor->Caption == QStringLiteral("一般土木"))
            general = qint16(GyomuOptions[i]->Code);
    at.First();
    if (!at.Eof()) {
        at.Edit();
        at.SetSmallint(Fld(at, "GYOMUKUBN"), general);
        at.Post();
    }
    const int fTrSel = Fld(tr, "SENTAKUSIGN");
    ForEachRow(tr, [&] {
        if (tr.GetSmallint(fTrSel) != 1)
            return;
        tr.Edit();
        tr.SetFlag(trfIncomplete, 1);
        tr.Post();
    });
    const int fSlSel = Fld(sl, "SENTAKUSIGN"), fSlKind = Fld(sl, "SUMLISTKUBN");
    ForEachRow(sl, [&] {
        const int kind = KindOf(sl, fSlKind);
        // Just tally and calculation sheets take part; other sheets keep their flags even when
        // selected.
        if (!(IsTallySheetKind(kind) || IsCalcSheetKind(kind)) || sl.GetSmallint(fSlSel) != 1)
            return;
        sl.Edit();
        sl.SetFlag(slfIncomplete, 1);
        sl.Post();
    });
    for (TMyTbl *t : {static_cast<TMyTbl *>(&cl), static_cast<TMyTbl *>(&tl)}) {
        const int fSel = Fld(*t, "SENTAKUSIGN");
        ForEachRow(*t, [&] {
            const bool selected = t->GetSmallint(fSel) == 1;
            t->Edit();
            if (selected) {
                t->SetFlag(rfIncomplete, 1);
                t->SetFlag(rfNeedsRecalc, 1);
            }
            // Written for selected and unselected rows alike, so the flag mirrors the selection
            // column exactly. The two flags above are set for selected rows and otherwise left
            // alone.
            t->SetFlagBoolean(rfSelected, selected);
            t->Post();
        });
    }
    job.Commit();
}

// Fills a missing plan date, splits the old holiday setting into day flags, relays the
// unit-quantity sheets and cuts formula texts at their page breaks. What it changes makes earlier
// results stale, hence the incomplete and recalculation flags on selected records.
void TDbZQ::Upgrade201100(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(0);
    auto &sl = job.Table<TTblSLW>(0);
    auto &cl = job.Table<TTblCLW>(0);
    auto &tl = job.Table<TTblTLW>(0);
    at.First();
    if (!at.Eof()) {
        const int fPlan = Fld(at, "KOJIPLANYMD");
        const QString nendo = at.GetString(Fld(at, "NENDOHAN"));
        // The start of the fiscal edition is used as plan date only if the edition is known and
        // both dates are empty. A date already entered is not replaced.
        if (!nendo.isEmpty() && at.GetString(fPlan).isEmpty() &&
            at.GetString(Fld(at, "KOJIBUGAKYMD")).isEmpty()) {
            const QString date = NendoStartYmd(job.Tool(), at.GetSmallint(Fld(at, "SYSTEMKUBN")),
                                               at.GetString(Fld(at, "JICHITAICODE")), nendo);
            at.Edit();
            at.SetString(fPlan, date);
            at.Post();
        }
    }
    TXMLTag &doc = ScratchXml1;
    const int fTrText = Fld(tr, "TREESANSIKI"), fTrSel = Fld(tr, "SENTAKUSIGN");
    ForEachRow(tr, [&] {
        LoadTagText(doc, tr, fTrText);
        for (TXMLNode *s : Children(doc.FindRoot(), QStringLiteral("%blseko"))) {
            // The current setting and the previous one, with the suffix zenk, are handled alike. A
            // %kdf of 2 sets the four day flags to 1, another value sets them to 0, and without
            // the item no flags are written. Upgrade201700 later reduces the unsuffixed flags to
            // one.
            for (const char *suffix : {"", "zenk"}) {
                const QString from = QStringLiteral("%kdf") + QLatin1String(suffix);
                const auto v = doc.GetNodeText(s, from);
                if (!v)
                    continue;
                const QString on =
                    v->trimmed() == QStringLiteral("2") ? QStringLiteral("1") : QStringLiteral("0");
                for (const char *day : {"sat", "sun", "cel", "hol"})
                    doc.WriteString(
                        s, on, QStringLiteral("%kdf") + QLatin1String(day) + QLatin1String(suffix));
            }
        }
        tr.Edit();
        StoreTagText(doc, tr, fTrText);
        if (tr.GetSmallint(fTrSel) == 1)
            tr.SetFlag(trfIncomplete, 1);
        tr.Post();
    });
    const int fSlKind = Fld(sl, "SUMLISTKUBN"), fSlSel = Fld(sl, "SENTAKUSIGN"),
              fSlText = Fld(sl, "SUMLISTSANSIKI");
    ForEachRow(sl, [&] {
        const int kind = KindOf(sl, fSlKind);
        if (!(IsTallySheetKind(kind) || IsCalcSheetKind(kind)))
            return;
        sl.Edit();
        if (sl.GetSmallint(fSlSel) == 1)
            sl.SetFlag(slfIncomplete, 1);
        // The new column layout concerns variant 0. Other variants keep their columns.
        if (SheetKindBase(kind) == skUnitQuantityCalc && SheetKindVariant(kind) == 0) {
            TXMLTag sheet;
            LoadXmlCopy(sheet, sl, fSlText);
            RelayUnitQuantitySheet(sheet);
            sl.SetXML(fSlText, &sheet);
        }
        sl.Post();
    });
    struct Rows
    {
        TMyTbl *Table;
        const char *Kind;
        const char *Text;
        int Base;
    };
    for (const Rows &r : {Rows{&cl, "CALCLISTKUBN", "CALCLISTSANSIKI", skGeneralCalc},
                          Rows{&tl, "TANSLISTKUBN", "TANSLISTSANSIKI", skUnitQuantityCalc}}) {
        TMyTbl &t = *r.Table;
        const int fKind = Fld(t, r.Kind), fText = Fld(t, r.Text), fSel = Fld(t, "SENTAKUSIGN");
        ForEachRow(t, [&] {
            if (SheetKindBase(KindOf(t, fKind)) != r.Base)
                return;
            LoadTagText(doc, t, fText);
            for (const char *block : {"%blcalc_old", "%blcalc"})
                SplitPageBreaks(doc, doc.FindNode(doc.FindRoot(), {QString::fromLatin1(block)}));
            t.Edit();
            StoreTagText(doc, t, fText);
            // The texts are converted for unselected rows too, but only selected ones are flagged
            // for calculation.
            if (t.GetSmallint(fSel) == 1) {
                t.SetFlag(rfIncomplete, 1);
                t.SetFlag(rfNeedsRecalc, 1);
            }
            t.Post();
        });
    }
    job.Commit();
}

// Adds the newer kinds of sheets to the design and to its upper tree levels.
void TDbZQ::Upgrade201101(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &tr = job.Table<TTblTRW>(0);
    auto &sl = job.Table<TTblSLW>(0);
    const int fOrder = Fld(sl, "SUMLISTORDER");
    // The existing sheets move up by 10 before the new ones are added. In the other order the new
    // sheets would be shifted as well.
    ForEachRow(sl, [&] {
        sl.Edit();
        sl.SetInteger(fOrder, sl.GetInteger(fOrder) + 10);
        sl.Post();
    });
    auto addSheets = [&](qint32 treeNo, qint16 level, std::initializer_list<int> kinds) {
        // A temporary node with number, level and an empty sheet list is enough for AddLsObj,
        // which enters a kind in it, and for AddListRecord, which stores the record. The node
        // object is discarded afterwards. A kind for which no entry comes back is skipped.
        TTrObj node;
        node.TrNo = treeNo;
        node.TrLvl = level;
        node.LsList = std::make_unique<TLsObjOwnList>();
        for (int kind : kinds)
            if (TLsObj *entry = AddLsObj(node, kind))
                AddListRecord(node, *entry, job.Tool());
    };
    // Number 0 and level -1 stand for the design as a whole, not for a tree node.
    addSheets(0, -1, {skCover, skContents, skOriginalSummary, skDesignSummary});
    const int fLevel = Fld(tr, "TREELEVEL"), fNo = Fld(tr, "TREENO");
    ForEachRow(tr, [&] {
        const qint16 level = tr.GetSmallint(fLevel);
        if (level <= 3)
            addSheets(tr.GetInteger(fNo), level, {skSubCover, skCommonCalc});
    });
    job.Commit();
}

void TDbZQ::Upgrade201200(const TDBVerList &, const QString &workNo)
{
    // Works as in Upgrade50300, here on the tree table.
    SetFlagOnEveryRow<TTblTRW>(*this, workNo, 6);
}

// Renames the common calculation sheets that still carry their old default name, and gives generic
// sheets a heading cell for each column.
void TDbZQ::Upgrade201300(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &sl = job.Table<TTblSLW>(0);
    at.First();
    if (!at.Eof()) {
        TXMLTag doc;
        LoadXmlCopy(doc, at, atwKojiSansiki);
        SetDefaultBool(doc, doc.ForceNode(Root(doc), {QStringLiteral("%blenv")}),
                       QStringLiteral("%basicsysanscasesensitive"), false);
        at.Edit();
        at.SetXML(atwKojiSansiki, &doc);
        at.Post();
    }
    const QString drawing = QStringLiteral("図面"), common = QStringLiteral("共通計算書");
    const int fKind = Fld(sl, "SUMLISTKUBN"), fName = Fld(sl, "LISTNAME"),
              fText = Fld(sl, "SUMLISTSANSIKI");
    ForEachRow(sl, [&] {
        const int base = SheetKindBase(KindOf(sl, fKind));
        if (base != skCommonCalc && base != skGenericCalc)
            return;
        TXMLTag doc;
        LoadXmlCopy(doc, sl, fText);
        TXMLNode *root = doc.FindRoot();
        sl.Edit();
        if (base == skCommonCalc) {
            TXMLNode *names = doc.FindNode(root, {QStringLiteral("%bltpna")});
            if (const auto text = doc.GetNodeText(names, QStringLiteral("%tpna"))) {
                TCSVList csv;
                csv.SetCSVText(*text);
                // The name is replaced just where it equals the old default, first in the stored
                // name list and then in the list column. A name that was changed to something else
                // is kept in both places.
                if (csv.ReadString(0, QString()) == drawing) {
                    csv.WriteString(0, common);
                    doc.WriteString(names, csv.GetCSVText(), QStringLiteral("%tpna"));
                }
            }
            if (sl.GetString(fName) == drawing)
                sl.SetString(fName, common);
        } else {
            TXMLNode *form = doc.FindNode(root, {QStringLiteral("%sheetform")});
            for (TXMLNode *c : Children(form)) {
                if (!TXMLTag::SameTagName(c->Name(), QStringLiteral("%cols")))
                    continue;
                int a = 0, b = -1;
                TXMLTag::SplitTagIndex(c->Name(), a, b);
                // The name of column element 2 goes to the cell in column 3, row 1. A cell that
                // already exists is kept. The new cells are added to the element being walked,
                // which works because Children has taken its list beforehand.
                const QString cell = TXMLTag::MakeTagName(QStringLiteral("%cell"), a + 1, 1);
                if (doc.FindNode(form, {cell}))
                    continue;
                TCSVList csv;
                csv.SetCSVText(doc.ReadString(c, QString()));
                doc.WriteString(form, csv.ReadString(0, QString()), cell);
            }
        }
        sl.SetXML(fText, &doc);
        sl.Post();
    });
    job.Commit();
}

// Moves the first two cell rows of the layout sheets down by one, adjusts the references to them,
// and rearranges the form text of generic sheets.
void TDbZQ::Upgrade201301(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &sl = job.Table<TTblSLW>(0);
    const int fKind = Fld(sl, "SUMLISTKUBN"), fText = Fld(sl, "SUMLISTSANSIKI");
    ForEachRow(sl, [&] {
        const int kind = KindOf(sl, fKind);
        const int base = SheetKindBase(kind);
        // Layout sheets with a variant above 0x400 are left out and keep their rows.
        const bool layout = IsLayoutKind(base) && SheetKindVariant(kind) <= 0x400;
        if (!layout && base != skGenericCalc)
            return;
        TXMLTag doc;
        LoadXmlCopy(doc, sl, fText);
        TXMLNode *root = Root(doc);
        if (layout) {
            for (TXMLNode *c : Children(doc.FindNode(root, {QStringLiteral("%celldata")}))) {
                if (!TXMLTag::SameTagName(c->Name(), QStringLiteral("%cell")))
                    continue;
                int a = 0, b = -1;
                // A cell in row 1 becomes row 2 and one in row 2 becomes row 3; other rows stay.
                // The two rows have to move together, or the first would end up on the second.
                if (TXMLTag::SplitTagIndex(c->Name(), a, b) && (b == 1 || b == 2))
                    c->SetName(TXMLTag::NormalizeName(
                        TXMLTag::MakeTagName(QStringLiteral("%cell"), a, b + 1)));
            }
            for (TXMLNode *v : Children(doc.FindNode(root, {QStringLiteral("%blcln")}),
                                        QStringLiteral("%clval"))) {
                TCSVList csv;
                // The added commas make sure that three fields exist, so a short text reads as
                // empty fields.
                csv.SetCSVText(doc.ReadString(v, QString()) + QStringLiteral(",,,"));
                QString field = csv.ReadString(2, QString());
                const qsizetype dash = field.lastIndexOf(QLatin1Char('-'));
                // The part after the last dash is a row number and moves with the cells: E-5
                // becomes E-6. A reference to the total, E-合計, is not a row and stays.
                if (!field.isEmpty() && dash >= 0 && field.mid(dash + 1) != QStringLiteral("合計"))
                    field = field.left(dash) + QStringLiteral("-") +
                            QString::number(StrToIntSafe(field.mid(dash + 1)) + 1);
                QStringList quoted;
                // The text is rebuilt from exactly three fields, each in quotes, with quotes
                // inside a field doubled as CSV requires. Further fields are dropped.
                for (const QString &f :
                     {csv.ReadString(0, QString()), csv.ReadString(1, QString()), field})
                    quoted << QLatin1Char('"') +
                                  QString(f).replace(QStringLiteral("\""), QStringLiteral("\"\"")) +
                                  QLatin1Char('"');
                doc.WriteString(v, quoted.join(QLatin1Char(',')), QString());
            }
        } else {
            TXMLNode *form = doc.ForceNode(root, {QStringLiteral("%sheetform")});
            TCSVList csv;
            csv.SetCSVText(doc.ReadString(form, QStringLiteral("%sheet")));
            csv.WriteString(10, QStringLiteral("9"));
            // Field 1 is copied to field 9 before the next line clears it. Swapping these two
            // lines would lose the value.
            csv.WriteString(9, csv.ReadString(1, QString()));
            csv.WriteString(1, QString());
            csv.WriteString(11, QStringLiteral("100"));
            doc.WriteString(form, csv.GetCSVText(), QStringLiteral("%sheet"));
        }
        sl.Edit();
        sl.SetXML(fText, &doc);
        sl.Post();
    });
    job.Commit();
}

// ---------------------------------------------------------------- 0x201700 to 0x202000

void TDbZQ::Upgrade201700(const TDBVerList &, const QString &workNo)
{
    // Brings the design's codes and dates up to date first, because the calendar and start day
    // collected on the way into ctx are needed to turn the old schedule dates of the tree nodes
    // into day offsets.
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(0);
    auto &sl = job.Table<TTblSLW>(0);
    TScheduleContext ctx;
    at.First();
    if (!at.Eof()) {
        const int fCity = Fld(at, "JICHITAICODE"), fSystem = Fld(at, "SYSTEMKUBN");
        at.Edit();
        if (at.GetString(fCity) == QStringLiteral("99998"))
            at.SetString(fCity, QStringLiteral("99999"));
        if (at.GetSmallint(fSystem) == 202)
            at.SetSmallint(fSystem, 201);
        // Asked for after the two codes have been replaced, with the same record passed in. The
        // result then fills all three date columns, overwriting what they held.
        const TBugakYmd date = GetBugakYmd(job.Tool(), &at);
        WarnNendoMissing(date);
        for (const char *f : {"KOJIPLANYMD", "KOJIBUGAKYMD", "KOJITANKAYMD"})
            at.SetString(Fld(at, f), date.Ymd);
        TXMLTag doc;
        LoadXmlCopy(doc, at, atwKojiSansiki);
        TXMLNode *root = Root(doc);
        ctx.Calendar = doc.ReadInteger(doc.FindNode(root, {QStringLiteral("%blseko_calen")}),
                                       QStringLiteral("%calendar"), 1);
        TXMLNode *env = doc.FindNode(root, {QStringLiteral("%blenv")});
        // The setting moves down by one step and is limited to 0 or 1: 2 or more becomes 1, while
        // 1 and below become 0. A missing setting stays missing.
        if (doc.GetNodeText(env, QStringLiteral("%kplnbarchart")))
            doc.WriteInteger(env, doc.ReadInteger(env, QStringLiteral("%kplnbarchart")) > 1 ? 1 : 0,
                             QStringLiteral("%kplnbarchart"));
        QString start = at.GetString(Fld(at, "KOJIKOKIST"));
        // Without a start date of the works the plan date is used, which was set just above. If
        // that does not read as a date either, the start day is 0.
        if (start.isEmpty())
            start = at.GetString(Fld(at, "KOJIPLANYMD"));
        const QDate s = QDate::fromString(start, QStringLiteral("yyyyMMdd"));
        ctx.StartDay = s.isValid() ? DateToDayNumber(s) : 0;
        at.SetXML(atwKojiSansiki, &doc);
        at.Post();
    }
    TXMLTag &doc = ScratchXml1;
    const int fText = Fld(tr, "TREESANSIKI"), fLevel = Fld(tr, "TREELEVEL"),
              fPlan = Fld(tr, "KONKPLANNUM"), fCalc = Fld(tr, "KONKCALCNUM");
    ForEachRow(tr, [&] {
        LoadTagText(doc, tr, fText);
        // Planned and calculated quantity are both handed over, since the node's text decides
        // which of them the number of days is based on.
        RebuildSchedule(doc, tr.GetSmallint(fLevel), ctx, tr.GetFloat(fPlan), tr.GetFloat(fCalc));
        tr.Edit();
        StoreTagText(doc, tr, fText);
        tr.Post();
    });
    const int fKind = Fld(sl, "SUMLISTKUBN"), fSlText = Fld(sl, "SUMLISTSANSIKI");
    ForEachRow(sl, [&] {
        if (SheetKindBase(KindOf(sl, fKind)) != skCommonCalc)
            return;
        TXMLTag sheet;
        LoadXmlCopy(sheet, sl, fSlText);
        sheet.WriteInteger(sheet.ForceNode(Root(sheet), {QStringLiteral("%bltpna")}), 2,
                           QStringLiteral("%cdefna"));
        sl.Edit();
        sl.SetXML(fSlText, &sheet);
        sl.Post();
    });
    job.Commit();
}

// Moves the schedule starts from counting from 0 to counting from 1, so the 0 stored by
// Upgrade201700 for the first day becomes 1. It covers the preparation and clean-up blocks of the
// design and the level 4 nodes. A second run would shift them again.
void TDbZQ::Upgrade201701(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(0);
    at.First();
    if (!at.Eof()) {
        TXMLTag doc;
        LoadXmlCopy(doc, at, atwKojiSansiki);
        TXMLNode *data = doc.FindNode(doc.FindRoot(), {QStringLiteral("%blseko_data")});
        for (const char *block : {"%bljunbi", "%blatoka"})
            ShiftScheduleStarts(doc,
                                Children(doc.FindNode(data, {QString::fromLatin1(block)}),
                                         QStringLiteral("%blseko")),
                                1);
        at.Edit();
        at.SetXML(atwKojiSansiki, &doc);
        at.Post();
    }
    TXMLTag &doc = ScratchXml1;
    const int fText = Fld(tr, "TREESANSIKI"), fLevel = Fld(tr, "TREELEVEL");
    ForEachRow(tr, [&] {
        if (tr.GetSmallint(fLevel) != 4)
            return;
        LoadTagText(doc, tr, fText);
        ShiftScheduleStarts(doc, Children(doc.FindRoot(), QStringLiteral("%blseko")), 1);
        tr.Edit();
        StoreTagText(doc, tr, fText);
        tr.Post();
    });
    job.Commit();
}

// Answers whether the work has a sheet whose kind begins with CUU, the same test by which
// Upgrade201800 picks the sheets it converts. The job is left without a Commit, as nothing has
// been written.
bool TDbZQ::HasUnitQuantitySheets(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &sl = job.Table<TTblSLW>(0);
    const int fKind = Fld(sl, "SUMLISTKUBN");
    for (sl.First(); !sl.Eof(); sl.Next())
        if (BeginsWithCUU(sl.GetString(fKind)))
            return true;
    return false;
}

// Converts settings and costs of the design, classes the tree nodes, and then treats the
// unit-quantity sheets in one of two ways. With asPriceSheets they and their rows become price
// sheets with the prefix CPD; without it they keep their kind and lose the lock.
void TDbZQ::Upgrade201800(const TDBVerList &, const QString &workNo, int, bool asPriceSheets)
{
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &counters = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(1);
    auto &sl = job.Table<TTblSLW>(0);
    auto &tl = job.Table<TTblTLW>(0);
    qint16 revisions = 0;
    at.First();
    const bool hasAttributes = !at.Eof();
    if (hasAttributes) {
        revisions = at.GetSmallint(Fld(at, "KOJIUPCOUNT"));
        TXMLTag doc;
        LoadXmlCopy(doc, at, atwKojiSansiki);
        TXMLNode *root = Root(doc);
        // Settings are converted where the block exists; no empty one is made for a design without
        // settings.
        if (TXMLNode *env = doc.FindNode(root, {QStringLiteral("%blenv")}))
            RenameEnvKeys(doc, env);
        FillOverheadCorrection(doc, root);
        at.Edit();
        at.SetXML(atwKojiSansiki, &doc);
        at.Post();
    }
    counters.First();

    if (!TrackWorkMode) {
        TXMLTag &doc = ScratchXml1;
        TTrWOrderList paths;
        const int fText = Fld(tr, "TREESANSIKI"), fLevel = Fld(tr, "TREELEVEL"),
                  fNo = Fld(tr, "TREENO"), fParent = Fld(tr, "PARENTNO"),
                  fCode = Fld(tr, "MSYOCODE");
        ForEachRow(tr, [&] {
            const int level = tr.GetSmallint(fLevel);
            // The path list is filled while walking, so HandOverClass can look at the codes above
            // the current node. A row for which no path comes back is left as it was.
            const TTrWOrderItem *path =
                paths.Put(tr.GetInteger(fParent), tr.GetInteger(fNo), tr.GetString(fCode), level);
            if (!path)
                return;
            LoadTagText(doc, tr, fText);
            TXMLNode *root = Root(doc);
            TXMLNode *genk = doc.FindNode(root, {QStringLiteral("%blgenk")});
            // In a revised design the unit price is also entered under %htk, unless that item is
            // already there. A design without revisions does not get it.
            if (revisions > 0 && doc.GetNodeText(genk, QStringLiteral("%tnk")) &&
                !doc.GetNodeText(genk, QStringLiteral("%htk")))
                doc.WriteString(genk, doc.ReadString(genk, QStringLiteral("%tnk")),
                                QStringLiteral("%htk"));
            // A classification already present is respected. Upgrade201900 later moves these
            // values out of the text into columns.
            if (!doc.FindNode(root, {QStringLiteral("%blwebdruvo")})) {
                const auto [total, temporary] = HandOverClass(level, *path);
                TXMLNode *block = doc.ForceNode(root, {QStringLiteral("%blwebdruvo")});
                doc.WriteString(block, QString::fromLatin1(total), QStringLiteral("%csyukei"));
                doc.WriteString(block, QString::fromLatin1(temporary), QStringLiteral("%ckasetu"));
            }
            tr.Edit();
            StoreTagText(doc, tr, fText);
            tr.Post();
        });
    }

    const int fKind = Fld(sl, "SUMLISTKUBN"), fName = Fld(sl, "LISTNAME"),
              fSlText = Fld(sl, "SUMLISTSANSIKI");
    ForEachRow(sl, [&] {
        const QString code = sl.GetString(fKind);
        if (!BeginsWithCUU(code))
            return;
        if (asPriceSheets) {
            // The first three characters change and the rest is kept, so the variant part of the
            // code survives.
            const QString newCode = QStringLiteral("CPD") + code.mid(3);
            TXMLTag sheet;
            LoadXmlCopy(sheet, sl, fSlText);
            TXMLNode *names = sheet.FindNode(sheet.FindRoot(), {QStringLiteral("%bltpna")});
            if (const auto text = sheet.GetNodeText(names, QStringLiteral("%tpna"))) {
                TCSVList csv;
                csv.SetCSVText(*text);
                // The default name is written unless the second field is true. In that case the
                // stored name is kept, although the list column below still takes the new kind's
                // name.
                if (!csv.ReadBool(1, false)) {
                    csv.WriteString(0, QStringLiteral("代価表"));
                    sheet.WriteString(names, csv.GetCSVText(), QStringLiteral("%tpna"));
                }
            }
            sl.Edit();
            sl.SetString(fKind, newCode);
            sl.SetString(fName, SheetKindName(SheetKindFromCode(newCode), 0xFFF000));
            sl.SetXML(fSlText, &sheet);
            sl.Post();
        } else if (sl.GetFlag(slfLock) == 1) {
            // Only the lock is lifted here; kind, name and document of the sheet stay.
            sl.Edit();
            sl.SetFlag(slfLock, 0);
            sl.Post();
        }
    });

    const int fTlKind = Fld(tl, "TANSLISTKUBN"), fDel = Fld(tl, "DELCOUNT"),
              fItem = Fld(tl, "ZAIRCODE"), fTlText = Fld(tl, "TANSLISTSANSIKI");
    TXMLTag &doc = ScratchXml1;
    ForEachRow(tl, [&] {
        const QString code = tl.GetString(fTlKind);
        // The two conditions are independent. The prefix changes on root rows and deleted rows
        // too, so rows and sheets agree, while the corrections below concern live rows other than
        // roots and need the design record for its counter.
        const bool rename = asPriceSheets && BeginsWithCUU(code);
        const bool fix = hasAttributes && tl.GetInteger(fDel) == 0 && !IsTLWRootRow(tl);
        if (!rename && !fix)
            return;
        tl.Edit();
        if (rename)
            tl.SetString(fTlKind, QStringLiteral("CPD") + code.mid(3));
        if (fix) {
            if (tl.GetFlag(rfMaterialKind) == 9)
                tl.SetFlag(rfMaterialKind, 1);
            if (asPriceSheets && tl.GetFlag(rfPriceSheetMark) == 1)
                tl.SetFlag(rfPriceSheetMark, 0);
            if (!asPriceSheets && !tl.GetFlagBoolean(rfCounted))
                tl.SetFlagBoolean(rfCounted, true);
            const QString item = tl.GetString(fItem);
            // Ordinary item codes get a new number such as WYB00012, from the counter that
            // Upgrade45000 uses for its OPZ codes. Empty and special codes are kept.
            if (asPriceSheets && !TrackWorkMode && !item.isEmpty() && !IsSpecialItemCode(item)) {
                const QString newItem =
                    FiveDigits("WYB", NextATWNumber(counters, atwKojiSpL5No, true));
                tl.SetString(fItem, newItem);
                LoadTagText(doc, tl, fTlText);
                // The code is held both in a column and in the row's text, so both are written in
                // the same edit.
                doc.WriteString(doc.ForceNode(Root(doc), {QStringLiteral("%blcalc")}), newItem,
                                QStringLiteral("%zcd"));
                StoreTagText(doc, tl, fTlText);
            }
        }
        tl.Post();
    });
    job.Commit();
}

// Moves values that were kept in tag texts into table columns of their own, for the design, its
// nodes and its unit-quantity rows, and lowers the schedule rates by one.
void TDbZQ::Upgrade201900(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(1);
    auto &tl = job.Table<TTblTLW>(0);
    at.First();
    if (!at.Eof()) {
        TXMLTag doc;
        LoadXmlCopy(doc, at, atwKojiSansiki);
        TXMLNode *root = Root(doc);
        TXMLNode *contract = doc.FindNode(root, {QStringLiteral("%blktankakeiyaku")});
        at.Edit();
        const char *const moved[][2] = {
            {"%atwken", "KENCODE"}, {"%atwcikken", "CHIKUKENCODE"}, {"%atwcik", "CHIKUCODE"}};
        for (const auto &m : moved) {
            // Without a contract block the columns keep their content. The items are removed from
            // both contract blocks, but the values come from the first one.
            if (contract)
                at.SetString(Fld(at, m[1]), doc.ReadString(contract, QString::fromLatin1(m[0])));
            doc.DeleteNode(contract, {QString::fromLatin1(m[0])});
            doc.DeleteNode(doc.FindNode(root, {QStringLiteral("%blztankakeiyaku")}),
                           {QString::fromLatin1(m[0])});
        }
        SplitEnvSummaryGroups(doc, doc.ForceNode(root, {QStringLiteral("%blenv")}));
        if (TXMLNode *data = doc.FindNode(root, {QStringLiteral("%blseko_data")})) {
            LowerRates(doc, {data});
            // The total moves one level deeper within the schedule data. The attribute block is
            // created for it, and just in that case.
            if (TXMLNode *total = doc.FindNode(data, {QStringLiteral("%kgk")}))
                doc.MoveNode(doc.ForceNode(data, {QStringLiteral("%blsekoatrb")}), total);
            for (const char *block : {"%bljunbi", "%blatoka"})
                LowerRates(doc, Children(doc.FindNode(data, {QString::fromLatin1(block)}),
                                         QStringLiteral("%blseko")));
        }
        at.SetXML(atwKojiSansiki, &doc);
        at.Post();
    }
    TXMLTag &doc = ScratchXml1;
    const int fText = Fld(tr, "TREESANSIKI"), fLevel = Fld(tr, "TREELEVEL");
    ForEachRow(tr, [&] {
        LoadTagText(doc, tr, fText);
        TXMLNode *root = Root(doc);
        TXMLNode *web = doc.FindNode(root, {QStringLiteral("%blwebdruvo")});
        tr.Edit();
        const char *const moved[][2] = {{"%csyukei", "SYUKEITAIKUBN"},
                                        {"%ckasetu", "KASETUKOUFLAG"},
                                        {"%ckousyucd", "SYUKOUSYUCODE"}};
        for (const auto &m : moved)
            if (web) {
                // A node without a hand-over block keeps the three columns as they are. With one,
                // an item missing in the block still overwrites its column with what ReadString
                // gives for it.
                tr.SetString(Fld(tr, m[1]), doc.ReadString(web, QString::fromLatin1(m[0])));
                doc.DeleteNode(web, {QString::fromLatin1(m[0])});
            }
        // Schedule rates are lowered at level 4; other levels just have their text stored again.
        if (tr.GetSmallint(fLevel) == 4)
            LowerRates(doc, Children(root, QStringLiteral("%blseko")));
        StoreTagText(doc, tr, fText);
        tr.Post();
    });
    const int fTlText = Fld(tl, "TANSLISTSANSIKI");
    ForEachRow(tl, [&] {
        LoadTagText(doc, tl, fTlText);
        TXMLNode *root = Root(doc);
        TXMLNode *contract = doc.FindNode(root, {QStringLiteral("%blktankakeiyaku")});
        tl.Edit();
        // The columns are filled before the loop below deletes the items. A row without a contract
        // block keeps its column values.
        if (contract) {
            tl.SetString(Fld(tl, "CHIKUKENCODE"),
                         doc.ReadString(contract, QStringLiteral("%mstken")));
            tl.SetString(Fld(tl, "CHIKUCODE"), doc.ReadString(contract, QStringLiteral("%mstcik")));
            tl.SetString(Fld(tl, "TEKIYOUYMD"),
                         doc.ReadString(contract, QStringLiteral("%mstymd")));
            tl.SetFloat(Fld(tl, "MSTTANKA"), doc.ReadFloat(contract, QStringLiteral("%msttnk")));
        }
        for (const char *k : {"%mstken", "%mstcik", "%mstymd", "%msttnk"}) {
            doc.DeleteNode(contract, {QString::fromLatin1(k)});
            doc.DeleteNode(doc.FindNode(root, {QStringLiteral("%blztankakeiyaku")}),
                           {QString::fromLatin1(k)});
        }
        StoreTagText(doc, tl, fTlText);
        tl.Post();
    });
    job.Commit();
}

// Finds out which variant of the quantity tally the design mostly uses, stores it as the
// design-wide setting, and lets the sheets follow that setting. The first walk over the sheets
// must be complete before the second, since the second changes the kinds being counted.
void TDbZQ::Upgrade202000(const TDBVerList &, const QString &workNo)
{
    TUpgradeJob job(*this, workNo);
    auto &at = job.Table<TTblATW>(0);
    auto &tr = job.Table<TTblTRW>(0);
    auto &sl = job.Table<TTblSLW>(0);
    // The position in this list is the index used by counts and chosen, so 0x000 sits at index 1.
    static const int variants[] = {0xF00, 0x000, 0x100, 0x200, 0x300};
    int counts[5] = {};
    const int fTree = Fld(sl, "TREENO"), fKind = Fld(sl, "SUMLISTKUBN"),
              fSel = Fld(tr, "SENTAKUSIGN");
    auto nodeSelected = [&](qint32 treeNo) {
        // A sheet whose node has no record counts as not selected. Seeking in tr is possible here
        // because the walks go over sl.
        return tr.FindKey({treeNo}) && tr.GetSmallint(fSel) == 1;
    };
    ForEachRow(sl, [&] {
        const QString code = sl.GetString(fKind);
        if (SheetKindBase(SheetKindFromCode(code)) != skQuantityTally ||
            !nodeSelected(sl.GetInteger(fTree)))
            return;
        for (int i = 0; i < 5; ++i)
            if (SheetKindCode(skQuantityTally + variants[i]) == code) {
                ++counts[i];
                break;
            }
    });
    int chosen = 1; // variant 0x000 when no sheet counts
    int best = 0;
    // The comparison is strict, so on a tie the variant listed first wins: counts of 2, 2, 0, 0, 0
    // choose index 0, which is 0xF00.
    for (int i = 0; i < 5; ++i)
        if (counts[i] > best) {
            best = counts[i];
            chosen = i;
        }
    const QString chosenCode = SheetKindCode(skQuantityTally + variants[chosen]);
    at.First();
    if (!at.Eof()) {
        TXMLTag doc;
        LoadXmlCopy(doc, at, atwKojiSansiki);
        TXMLNode *env = doc.ForceNode(Root(doc), {QStringLiteral("%blenv")});
        // The summary settings are converted before the chosen style is written into the same
        // block.
        EnvSummaryDisplayToNumber(doc, env);
        doc.WriteString(env, chosenCode, QStringLiteral("%basicsumgstyle"));
        at.Edit();
        at.SetXML(atwKojiSansiki, &doc);
        at.Post();
    }
    // Stands for a tally that takes its variant from the design settings instead of its own code.
    const QString designWide = SheetKindCode(skQuantityTally + SheetVariantFromSettings);
    ForEachRow(sl, [&] {
        const QString code = sl.GetString(fKind);
        if (SheetKindBase(SheetKindFromCode(code)) != skQuantityTally)
            return;
        const bool selected = nodeSelected(sl.GetInteger(fTree));
        // A selected sheet with another variant keeps it as its own. With three selected sheets at
        // 0x100 and one at 0x200, the setting becomes 0x100, the three follow the settings and the
        // fourth stays at 0x200. Sheets of unselected nodes follow the settings whatever variant
        // they had.
        if (selected && code != chosenCode)
            return;
        sl.Edit();
        sl.SetString(fKind, designWide);
        sl.Post();
    });
    job.Commit();
}

} // namespace zq
