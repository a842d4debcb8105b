/*
 * Turns a CSV export of an estimate into a document with a header block and a nested breakdown,
 * then fills a project row from that document. Each reader makes a TEstimateDocWriter, which
 * empties the document, and sorts the rows by their field pattern into header values, column
 * titles, cost rows to skip and breakdown items. The writer hangs each item under the last one of
 * its parent level, so rows must come in tree order. FillProjectAttributes reads back what the
 * readers wrote and therefore runs after them.
 */
#include "casedata/EstimateDoc.h"

#include "database/RowBuffers.h"
#include "formula/rules/ItemCodes.h"
#include "foundation/Clock.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibText.h"
#include "foundation/MessageService.h"
#include "sheetgrid/ImportFile.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace zq {

namespace {

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

bool IsBlankChar(QChar c)
{
    return c == u' ' || c == QChar(0x3000);
}

QString TrimBlanks(const QString &text)
{
    return TrimChars(text, kBlanks);
}

// A field past the row's end reads as empty, so callers can test and read short rows without
// checking their length. Index must not be negative.
QString Field(const QStringList &fields, int index)
{
    return index < fields.size() ? fields[index] : QString();
}

// True when the fields at Indexes equal Key.
bool HasKey(const QStringList &fields, std::initializer_list<int> indexes,
            std::initializer_list<const char *> key)
{
    // The loop is bounded by Indexes alone, so Key needs at least as many entries as Indexes.
    auto k = key.begin();
    for (int i : indexes)
        if (Field(fields, i) != U(*k++))
            return false;
    return true;
}

// The integer of a text, Default when it is none.
int IntegerOf(const QString &text, int fallback = 0)
{
    // toInt takes the whole trimmed text or fails: " 3 " gives 3, while "", "1.5" and "レベル" give
    // the fallback.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

const char *const kCostRows[] = {"直接工事費", "共通仮設費（率計上）", "純工事費", "現場管理費",
                                 "工事原価",   "一般管理費等",         "工事価格", "消費税相当額",
                                 "工事費計"};

bool IsCostLine1(const QStringList &f)
{
    for (const char *name : kCostRows) {
        // The view compares the characters; comparing the two const char pointers would compare
        // addresses. A second-level name added to kCostRows has to be added here and in
        // IsCostLine2 as well.
        const bool sub = QByteArrayView(name) == "共通仮設費（率計上）" ||
                         QByteArrayView(name) == "現場管理費" ||
                         QByteArrayView(name) == "一般管理費等";
        const QString first = (sub ? QString(QChar(0x3000)) : QString()) + U(name);
        if (Field(f, 0) == first && Field(f, 1).isEmpty() && Field(f, 2) == U("式") &&
            Field(f, 3) == u"1" && Field(f, 4) == u"1" && Field(f, 5) == (sub ? u"2" : u"1") &&
            Field(f, 6) == u"1")
            return true;
    }
    return false;
}

// Layout 2's cost rows are level, name, unit and quantity: fields 0, 1, 3 and 4.
bool IsCostLine2(const QStringList &f)
{
    // The level stands in its own field here, so the name is compared without the leading
    // full-width space of layout 1: "2", "現場管理費", any, "式", "1" matches.
    for (const char *name : kCostRows) {
        const bool sub = QByteArrayView(name) == "共通仮設費（率計上）" ||
                         QByteArrayView(name) == "現場管理費" ||
                         QByteArrayView(name) == "一般管理費等";
        if (Field(f, 0) == (sub ? u"2" : u"1") && Field(f, 1) == U(name) &&
            Field(f, 3) == U("式") && Field(f, 4) == u"1")
            return true;
    }
    return false;
}

std::vector<QStringList> CsvLines(const QString &fileName)
{
    return ReadCsvTable(fileName).Rows;
}

// A breakdown row of levels 1 to 4.
void PutBreakdown(TEstimateDocWriter &w, int level, const QString &name, const QString &kikaku,
                  const QString &unit, const QString &unitQty)
{
    TXMLNode *e = w.AddItem(level);
    w.Put(e, U("名称"), TrimBlanks(name));
    w.Put(e, U("規格"), kikaku);
    w.Put(e, U("単位"), unit);
    w.Put(e, U("単位数量"), unitQty);
    w.Doc().WriteInteger(e, level, U("レベル"));
}

QString TodayYmd()
{
    return Today().toString(QStringLiteral("yyyyMMdd"));
}

// The most frequent 歩掛適用年月 of the breakdown, the later one on a tie; empty when none.
QString PrevailingBugakYM(TXMLTag &doc, TXMLNode *body)
{
    // Only totals per date text are kept, so the order in which the stack visits the tree has no
    // effect on the result.
    std::map<QString, int> counts;
    std::vector<TXMLNode *> stack;
    for (TXMLNode *n = doc.GetNode(body, {U("体系")}); n; n = doc.NextNode(n))
        stack.push_back(n);
    while (!stack.empty()) {
        TXMLNode *n = stack.back();
        stack.pop_back();
        const QString ym = doc.ReadString(n, U("歩掛適用年月"));
        if (!ym.isEmpty())
            ++counts[ym];
        for (TXMLNode *c = doc.GetNode(n, {U("体系")}); c; c = doc.NextNode(c))
            stack.push_back(c);
    }
    QString best;
    int bestCount = 0;
    // With "20240401" and "20240701" counted three times each, the second replaces the first
    // because 3 >= 3. Text order is date order as long as the texts are all yyyyMMdd.
    for (const auto &[text, count] : counts) // ascending text: a later one wins a tie
        if (count >= bestCount) {
            best = text;
            bestCount = count;
        }
    return best;
}

// Both end days count, so April 1 to April 30 gives 30 and a single day gives 1. A reversed period
// counts the same way but negative: April 2 to April 1 gives 0 - 1 - 1 = -2. Zero therefore means
// that a date is missing or invalid.
int PeriodDays(const QString &from, const QString &to)
{
    const QDate a = QDate::fromString(from, QStringLiteral("yyyyMMdd"));
    const QDate b = QDate::fromString(to, QStringLiteral("yyyyMMdd"));
    if (!a.isValid() || !b.isValid())
        return 0;
    const int start = DateToDayNumber(a);
    const int end = DateToDayNumber(b);
    return start > end ? end - start - 1 : end - start + 1;
}

} // namespace

// ------------------------------------------------------------------ the document

TEstimateDocWriter::TEstimateDocWriter(TXMLTag &doc)
    : m_doc(doc)
{
    // Emptying comes first, because the block pointers taken below belong to the new tree. It also
    // lets a second reader start on a document that another one has partly filled.
    m_doc.NewDocument();
    TXMLNode *root = m_doc.ForceRoot();
    m_header = m_doc.AddNode(root, {U("鏡ブロック")});
    m_body = m_doc.AddNode(root, {U("体系ブロック")});
}

void TEstimateDocWriter::SetHeader(const QString &name, const QString &value)
{
    Put(m_header, name, value);
}

TXMLNode *TEstimateDocWriter::AddItem(int level)
{
    // Level 3 looks up level 2, and level 6 looks up level 4 because items of level 6 and over sit
    // directly under it. Level 1 looks up level 0, which the CSV readers never add, and so lands
    // in the body block.
    const auto parent = m_last.find(level >= 6 ? 4 : level - 1);
    TXMLNode *e = m_doc.AddNode(parent == m_last.end() ? m_body : parent->second, {U("体系")});
    // Entries of deeper levels stay when a shallower element is added, so after a new level-1 row
    // the level-2 row must come before any level-3 row.
    m_last[level] = e;
    return e;
}

void TEstimateDocWriter::Put(TXMLNode *node, const QString &name, const QString &value)
{
    // Trimming serves only the test; the value is written with its blanks intact.
    if (!value.trimmed().isEmpty())
        m_doc.WriteString(node, value, name);
}

void TEstimateDocWriter::AddCondition(TXMLNode *item, const QString &tag, const QString &question,
                                      const QString &answer)
{
    static const QRegularExpression codeLike(QStringLiteral("^(Q|J)[0-9]+"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression code(QStringLiteral("^(Q|J|A)[0-9]+"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Splits a leading code from its name: "J1土質" gives "J1" and "土質". A text without a leading Q
    // or J number becomes the name as a whole, and Put then leaves out the empty code.
    auto split = [&](const QString &text, QString &c, QString &name) {
        if (codeLike.match(text).hasMatch()) {
            c = code.match(text).captured(0);
            name = TrimBlanks(QString(text).remove(c));
        } else {
            c.clear();
            name = text;
        }
    };
    TXMLNode *e = m_doc.AddNode(item, {tag});
    QString c, name;
    split(question, c, name);
    Put(e, U("設問"), c);
    Put(e, U("設問名"), name);
    split(answer, c, name);
    Put(e, U("回答"), c);
    Put(e, U("回答名"), name);
}

// ------------------------------------------------------------------ files

int GetEstimateFileKind(const QString &fileName)
{
    // Only the last extension counts, in either case, so "a.b.CSV" is 1. The content is not looked
    // at here.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"csv")
        return 1;
    if (ext == u"xls" || ext == u"xlsx")
        return 2;
    ShowError(U("読み込み可能なデータではありません。\r\nデータ形式を確認して下さい。\r\n") +
              QStringLiteral("[%1]").arg(fileName));
    return 0;
}

QString EstimateCsvDate(const QString &text)
{
    QString t = text;
    for (const char *mark : {"年", "月", "日"})
        t.replace(U(mark), QStringLiteral("/"));
    // Blanks and asterisks stand in for padding zeros: "2024/ 4/ 1" becomes "2024/04/01".
    t.replace(u' ', u'0').replace(u'*', u'0');
    // "2024年4月1日" is "2024/4/1/" by now; without the chop its three slashes would fail the count
    // below. "2024年4月" ends as "2024/4" and gives an empty result.
    if (t.endsWith(u'/')) // the day's mark
        t.chop(1);
    if (t.count(u'/') != 2)
        return QString();
    // A text that has the shape of a date but does not convert yields empty, so one bad date does
    // not stop the reading of the file.
    try {
        return StrToDateWithFormat(t, QString()).toString(QStringLiteral("yyyyMMdd"));
    } catch (const EConvertError &) {
        return QString();
    }
}

bool ReadEstimateCSV1(const QString &fileName, TXMLTag &doc)
{
    TEstimateDocWriter w(doc);
    bool a = false, b = false, c = false;
    for (const QStringList &f : CsvLines(fileName)) {
        // The values do not all sit right beside their labels: labels 0, 3 and 7 have theirs in
        // fields 1, 5 and 8.
        if (HasKey(f, {0, 3, 7}, {"工事名", "事業区分", "工期　自"})) {
            w.SetHeader(U("工事名"), Field(f, 1));
            w.SetHeader(U("事業区分"), Field(f, 5));
            w.SetHeader(U("工期自"), EstimateCsvDate(Field(f, 8)));
            a = true;
        } else if (HasKey(f, {0, 3, 7}, {"工事地名", "工事区分", "工期　至"})) {
            w.SetHeader(U("工事地名"), Field(f, 1));
            w.SetHeader(U("工事区分"), Field(f, 5));
            w.SetHeader(U("工期至"), EstimateCsvDate(Field(f, 8)));
            b = true;
        } else if (HasKey(f, {0, 3, 7},
                          {"工事区分・工種・種別・細別・メモ等", "数量", "施工名称（レベル６）"})) {
            c = true;
        } else if (IsCostLine1(f)) {
            continue;
        } else if (std::all_of(f.begin(), f.begin() + std::min<qsizetype>(7, f.size()),
                               [](const QString &s) { return s.isEmpty(); })) {
            // A row whose first seven fields are empty is a level-6 item and belongs to the
            // level-4 row last read.
            TXMLNode *e = w.AddItem(6);
            w.Put(e, U("名称"), TrimBlanks(Field(f, 7)));
            w.Put(e, U("単位"), Field(f, 8));
            w.Put(e, U("施工条件"), Field(f, 10));
            QString code = GetCodeHead(4, Field(f, 11)).left(10);
            // The cut to ten characters can end on a hyphen: a head "SP12-0003-01" is cut to
            // "SP12-0003-" and stored as "SP12-0003".
            while (code.endsWith(u'-'))
                code.chop(1);
            w.Put(e, U("コード"), code);
            w.Put(e, U("歩掛適用年月"), EstimateCsvDate(Field(f, 12)));
            doc.WriteInteger(e, 6, U("レベル"));
            // Questions and answers alternate from field 13. A pair with a blank half is skipped
            // without ending the loop, and a last field without a partner is ignored.
            for (int i = 13; i + 1 < f.size(); i += 2)
                if (!f[i].trimmed().isEmpty() && !f[i + 1].trimmed().isEmpty())
                    w.AddCondition(e, U("J条件"), f[i], f[i + 1]);
        } else {
            // A text that is no number gives level 0, so such rows fall through without an
            // element.
            const int level = IntegerOf(Field(f, 5));
            if (level >= 1 && level <= 4)
                PutBreakdown(w, level, Field(f, 0), Field(f, 1), Field(f, 2), Field(f, 4));
        }
    }
    // The flags show whether the file is of this layout. Rows are written as they come, so Doc can
    // hold content even when the result is false.
    return a && b && c;
}

bool ReadEstimateCSV2(const QString &fileName, TXMLTag &doc)
{
    TEstimateDocWriter w(doc);
    bool a = false, b = false, c = false;
    for (const QStringList &f : CsvLines(fileName)) {
        const QString label = Field(f, 0);
        // Tells a label and value row from a data row whose first field happens to match. Field 5
        // is not part of the test.
        const bool headerShape = Field(f, 2).isEmpty() && Field(f, 3).isEmpty() &&
                                 Field(f, 4).isEmpty() && Field(f, 6).isEmpty();
        if (headerShape && (label == U("工事名") || label == U("工事地名") ||
                            label == U("事業区分") || label == U("工事区分"))) {
            w.SetHeader(label, Field(f, 1));
            // Only 工事名 and 事業区分 decide the layout; the other header rows may be absent. Or-ing
            // keeps a flag set through later rows.
            a = a || label == U("工事名");
            b = b || label == U("事業区分");
        } else if (headerShape && label == U("工期　自")) {
            w.SetHeader(U("工期自"), EstimateCsvDate(Field(f, 1)));
        } else if (headerShape && label == U("工期　至")) {
            w.SetHeader(U("工期至"), EstimateCsvDate(Field(f, 1)));
        } else if (headerShape && label == U("日数")) {
            // The day count is not taken over, since FillProjectAttributes works it out from the
            // two dates.
            continue;
        } else if (HasKey(f, {0, 2, 3, 4, 6},
                          {"レベル", "規格(レベル５)", "単位", "数量", "施工名称(レベル６)"})) {
            c = true;
        } else if (IsCostLine2(f)) {
            continue;
        } else {
            // Level 5 matches neither branch and adds no element.
            const int level = IntegerOf(label);
            if (level >= 1 && level <= 4) {
                PutBreakdown(w, level, Field(f, 1), Field(f, 2), Field(f, 3), Field(f, 5));
            } else if (level == 6) {
                // This layout supplies no 歩掛適用年月, so the plan dates of a project read from it fall
                // back to the start of the period.
                TXMLNode *e = w.AddItem(6);
                w.Put(e, U("名称"), TrimBlanks(Field(f, 6)));
                w.Put(e, U("単位"), Field(f, 7));
                doc.WriteInteger(e, 6, U("レベル"));
            }
        }
    }
    return a && b && c;
}

void ReadEstimateCSV(const QString &fileName, TXMLTag &doc)
{
    // The second reader runs only when the first returns false, and reads the file again into an
    // emptied Doc.
    if (ReadEstimateCSV1(fileName, doc) || ReadEstimateCSV2(fileName, doc))
        return;
    ShowError(U("読み込み可能なCSVデータではありません。\r\nデータ形式を確認して下さい。"));
}

// ------------------------------------------------------------------ project attributes

void FillProjectAttributes(const QString &fileName, TXMLTag &doc, TMemATW &rec)
{
    TXMLNode *root = doc.FindRoot();
    TXMLNode *header = doc.GetNode(root, {U("鏡ブロック")});
    auto h = [&](const char *name) { return doc.ReadString(header, U(name)); };
    rec.AddRow();
    // The setters below write to the current row, so the appended row has to be selected first.
    rec.SetRow(rec.Count() - 1);
    auto set = [&](const char *field, const QString &value) {
        rec.SetString(rec.IndexOfField(QString::fromLatin1(field)), value);
    };
    auto setSmall = [&](const char *field, int value) {
        rec.SetSmallint(rec.IndexOfField(QString::fromLatin1(field)), qint16(value));
    };
    set("KOJICODE", QString());
    setSmall("RENKEIKUBN", 1);
    set("KOJINAME", h("工事名"));
    set("KOJITISAKI", h("工事地名"));
    set("SEKICODE", QString());
    set("KOJIKENNAME", h("施工県"));
    set("KOJICITYNAME", h("地区名"));
    set("KOJIHACHU", h("事務所名"));
    const QString from = h("工期自");
    set("KOJIKOKIST", from);
    set("KOJIKOKIEND1", h("工期至"));
    set("KOJIKOKIEND2", h("工期至2"));
    // The length runs to the first end date; 工期至2 has no part in it.
    rec.SetInteger(rec.IndexOfField(QStringLiteral("KOJIKOKI")), PeriodDays(from, h("工期至")));
    QString plan = PrevailingBugakYM(doc, doc.GetNode(root, {U("体系ブロック")}));
    if (plan.isEmpty())
        plan = from;
    set("KOJIPLANYMD", plan);
    set("KOJITANKAYMD", plan);
    set("KOJIBUGAKYMD", plan);
    // A missing or non-numeric count is stored as 0.
    setSmall("KOJIUPCOUNT", IntegerOf(h("変更回数")));
    setSmall("GYOMUKUBN", 1);
    setSmall("SYSTEMKUBN", 1);
    set("JICHITAICODE", QStringLiteral("99999"));
    set("KOJIJIGOCODE", QString());
    set("KOJIKUBN", QString());
    set("KOJIJIGO", h("事業区分"));
    set("KOJIKUBNNAME", h("工事区分"));
    // Read once, so that the creation and update times are equal.
    const QDateTime now = Now();
    set("KOJIMAKEYMD", TodayYmd());
    set("KOJIUPDATEYMD", TodayYmd());
    set("KOJIMAKEHHMM", now.toString(QStringLiteral("HHmm")));
    set("KOJIUPDATEHHMM", now.toString(QStringLiteral("HHmm")));

    const int sansiki = rec.IndexOfField(QStringLiteral("KOJISANSIKI"));
    TXMLTag settings;
    // Settings already in the row are copied first, so that writing the column back changes only
    // the two file entries.
    if (const TXMLTag *old = rec.GetXML(sansiki))
        settings.CopyFrom(*old);
    TXMLNode *env = settings.ForceNode(settings.ForceRoot(), {QStringLiteral("%blenv")});
    const QFileInfo info(fileName);
    // The folder is stored with its closing slash, so folder and file name join into the full path
    // without a separator.
    settings.WriteString(env, info.absolutePath() + u'/', QStringLiteral("%sekrenfilepath"));
    settings.WriteString(env, info.fileName(), QStringLiteral("%sekrenfilename"));
    rec.SetXML(sansiki, &settings);
    setSmall("PRODUCT", GetProductCode(true));
}

} // namespace zq
