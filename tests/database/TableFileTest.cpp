#include "DbTestFixture.h"
#include "ZqTest.h"

#include "database/CSVFUnList.h"
#include "database/ObjectTables.h"
#include "database/SchemaTool.h"
#include "database/TableFileCore.h"
#include "database/WorkTableFiles.h"
#include "foundation/Archiver.h"
#include "foundation/Cp932.h"
#include "foundation/SheetKinds.h"
#include "foundation/TextFile.h"
#include "foundation/XMLStream.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace zq;

namespace {

TDBVerList Ver(quint32 number)
{
    return {number, QString(), QString(), QString()};
}
const TDBVerList kXml = Ver(0x202401);
const TDBVerList kCsv = Ver(0x50300);

QByteArray Bmp()
{
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "BMP");
    return bytes;
}

// Field values by name: int, double, QString, QByteArray (blob) or a tag text for XML memos.
using Values = std::vector<std::pair<const char *, QVariant>>;

void SetValues(TMyTbl &t, const Values &values)
{
    for (const auto &[name, value] : values) {
        const int i = t.IndexOfField(QString::fromLatin1(name));
        ASSERT_GE(i, 0) << name;
        const TMyFldItem &f = t.Fields()[size_t(i)];
        switch (f.DataType) {
        case ftSmallint:
            t.SetSmallint(i, qint16(value.toInt()));
            break;
        case ftInteger:
            t.SetInteger(i, value.toInt());
            break;
        case ftFloat:
            t.SetFloat(i, value.toDouble());
            break;
        case ftBlob:
            t.SetVariant(i, value.toByteArray());
            break;
        default:
            if (f.IsXML()) {
                TXMLTag doc;
                TagTextToDoc(value.toString(), doc);
                t.SetXML(i, &doc);
            } else {
                t.SetString(i, value.toString());
            }
        }
    }
}

void AddRow(TMyTbl &t, const Values &values)
{
    t.Append();
    SetValues(t, values);
    t.Post();
}

// A row that only fills the required fields (a leftover an import must replace).
void AddFiller(TMyTbl &t)
{
    t.Append();
    for (int i = 0; i < t.FieldCount(); ++i) {
        const TMyFldItem &f = t.Fields()[size_t(i)];
        if (!f.Required)
            continue;
        if (f.DataType == ftString)
            t.SetString(i, QStringLiteral("Z"));
        else
            t.SetInteger(i, 999);
    }
    t.Post();
}

// The live rows of a table in primary-key order, every field but the excluded ones as text.
std::vector<QStringList> LiveRows(TMyTbl &t, const std::set<QString> &excluded = {})
{
    std::vector<QStringList> rows;
    t.SelectIndex(0);
    const int del = t.IndexOfField(QStringLiteral("DELCOUNT"));
    const bool marks = del >= 0 && t.TableName().contains(QLatin1String("ATTRIBUTEDAT")) == false;
    for (t.First(); !t.Eof(); t.Next()) {
        if (marks && t.GetInteger(del) != 0)
            continue;
        QStringList row;
        for (int i = 0; i < t.FieldCount(); ++i) {
            const TMyFldItem &f = t.Fields()[size_t(i)];
            if (f.DataType == ftUnknown || f.Name == QLatin1String("DELCOUNT") ||
                excluded.count(f.Name))
                continue;
            QString v;
            switch (f.DataType) {
            case ftSmallint:
            case ftInteger:
                v = QString::number(t.GetInteger(i));
                break;
            case ftFloat:
                v = QString::number(double(t.GetFloat(i)), 'f', 6);
                break;
            case ftBlob:
                v = QString::fromLatin1(t.GetVariant(i).toByteArray().toHex());
                break;
            default:
                v = f.IsXML() ? DocToTagText(t.GetXML(i)) : t.GetString(i);
            }
            row << f.Name + QLatin1Char('=') + v;
        }
        rows.push_back(row);
    }
    return rows;
}

// The thirteen work tables of one work number, open on their primary index.
struct Work
{
    explicit Work(TMyDb *db, const QString &no)
        : at(db)
        , tr(db)
        , sl(db)
        , cl(db)
        , tl(db)
        , fg(db)
        , ah(db)
        , ex(db)
        , ul(db)
        , fc(db)
        , li(db)
        , kr(db)
        , yl(db)
    {
        DeclareWorkATW(at, no);
        DeclareWorkTRW(tr, no);
        DeclareWorkSLW(sl, no);
        DeclareWorkCLW(cl, no);
        DeclareWorkTLW(tl, no);
        DeclareWorkFGW(fg, no);
        DeclareWorkAHW(ah, no);
        DeclareWorkEXW(ex, no);
        DeclareWorkULW(ul, no);
        DeclareWorkFCW(fc, no);
        DeclareWorkLIW(li, no);
        DeclareWorkKRW(kr, no);
        DeclareWorkYLW(yl, no);
        for (TMyTbl *t : All()) {
            t->Open();
            t->SelectIndex(0);
        }
    }
    std::vector<TMyTbl *> All()
    {
        return {&at, &tr, &sl, &cl, &tl, &fg, &ah, &ex, &ul, &fc, &li, &kr, &yl};
    }

    // The design-file writer's order.
    QStringList ExportAll(const TDBVerList &v, const QString &folder)
    {
        QStringList files;
        QString f;
        auto add = [&] {
            if (!f.isEmpty())
                files << f;
            f.clear();
        };
        ExportATW(at, nullptr, v, f, folder), add();
        ExportTRW(tr, nullptr, v, f, false, folder), add();
        ExportSLW(sl, nullptr, v, false, folder, f), add();
        ExportCLW(cl, nullptr, v, false, folder, f), add();
        ExportTLW(tl, nullptr, v, false, folder, f), add();
        ExportFGW(fg, nullptr, v, nullptr, folder, f), add();
        ExportAHW(ah, nullptr, v, folder, f), add();
        ExportEXW(ex, nullptr, v, nullptr, folder, f), add();
        ExportULW(ul, nullptr, v, folder, f), add();
        ExportFCW(fc, nullptr, v, folder, f), add();
        ExportLIW(li, nullptr, v, folder, f), add();
        ExportKRW(kr, nullptr, v, folder, f), add();
        ExportYLW(yl, nullptr, v, folder, f), add();
        return files;
    }
    // The design-file reader's order.
    void ImportAll(const TDBVerList &v, const QString &folder)
    {
        QString f;
        at.ClearBuffers();
        ImportATW(at, nullptr, v, f, QString(), folder);
        at.Append();
        at.WriteRecord();
        at.Post();
        ImportTRW(tr, nullptr, v, folder, f);
        ImportSLW(sl, nullptr, v, folder, f);
        ImportCLW(cl, nullptr, v, folder, f);
        if (v.Number >= 0x47000)
            ImportTLW(tl, nullptr, v, folder, f);
        ImportFGW(fg, nullptr, v, nullptr, folder, f);
        ImportAHW(ah, nullptr, v, folder, f);
        ImportEXW(ex, nullptr, v, nullptr, folder, f);
        if (v.Number >= 0x40000) {
            ImportULW(ul, nullptr, v, folder, f);
            ImportFCW(fc, nullptr, v, folder, f);
            ImportLIW(li, nullptr, v, folder, f);
        }
        if (v.Number >= 0x50000)
            ImportKRW(kr, nullptr, v, folder, f);
        if (v.Number > 0x201700)
            ImportYLW(yl, nullptr, v, folder, f);
    }

    TTblATW at;
    TTblTRW tr;
    TTblSLW sl;
    TTblCLW cl;
    TTblTLW tl;
    TTblFGW fg;
    TTblAHW ah;
    TTblEXW ex;
    TTblULW ul;
    TTblFCW fc;
    TTblLIW li;
    TTblKRW kr;
    TTblYLW yl;
};

const QString kMemo = QStringLiteral("%blcalc\r\n%calc=幅×高さ\r\n");
const QString kTwoLines = QStringLiteral("一行目\r\n二行目");

QString FigureForm()
{
    TXMLTag doc;
    TXMLNode *b = doc.ForceNode(doc.ForceRoot(), {QStringLiteral("%blfigr")});
    doc.WriteFloat(b, 3.5L, QStringLiteral("%figwidth"));
    doc.WriteFloat(b, 2.25L, QStringLiteral("%figheight"));
    doc.WriteInteger(b, 90, QStringLiteral("%figangle"));
    doc.WriteBool(b, false, QStringLiteral("%holdaspect"));
    return doc.GetTagText();
}

// A work with every table: Japanese text, memo blocks, flags, deleted rows, a figure, an empty
// figure, an embedded object and a row without one.
void FillWork(Work &w)
{
    AddRow(w.at, {{"KOJICODE", "K0001"},
                  {"RENKEIKUBN", 1},
                  {"KOJINAME", "道路改良工事"},
                  {"KOJITISAKI", "東京都千代田区"},
                  {"KOJINAME_YAKU", "第二名称"},
                  {"KOJIKOSYCODE", "C01"},
                  {"SEKICODE", "S-1"},
                  {"KOJIJIGO", "道路"},
                  {"GYOMUKUBN", 1},
                  {"SYSTEMKUBN", 1},
                  {"JICHITAICODE", "99999"},
                  {"NENDOHAN", "2024"},
                  {"KOJIVOLUME", 12},
                  {"KOJIKOKI", 120},
                  {"KOJITEKIYO", kTwoLines},
                  {"KOJIUPCOUNT", 2},
                  {"USERID", "user1"},
                  {"TAIKEISPNO", 3},
                  {"KOJISPNO", 4},
                  {"KOJISPL4NO", 7},
                  {"KOJISPL5NO", 8},
                  {"DELCOUNT", 0},
                  {"PRODUCT", 10},
                  {"ADMIVER", "2024.01"},
                  {"KENCODE", "13"},
                  {"KOJISANSIKI", kMemo}});
    for (int no : {1, 2, 3})
        AddRow(w.tr, {{"TREENO", no},
                      {"TREELEVEL", no == 1 ? 0 : 1},
                      {"PARENTNO", no == 1 ? 0 : 1},
                      {"TREEORDER", no},
                      {"RENKEICODE", 0},
                      {"DELCOUNT", no == 3 ? 2 : 0},
                      {"SENTAKUSIGN", 1},
                      {"HONFUTAIKUBN", 1},
                      {"MSYOCODE", QStringLiteral("M%1").arg(no)},
                      {"MSYOCODESEQ", "001"},
                      {"KANRICODE", "KC"},
                      {"MSYONAME", "掘削工"},
                      {"MSYOKIKA", "土砂"},
                      {"MSYOKIKA2", "規格2"},
                      {"MSYOTANI", "m3"},
                      {"CONVERTTBL", "%unt\r\n"},
                      {"TREEMARUME", "%amcal=1\r\n"},
                      {"ZENKCALCHOZNNUM", 1.5},
                      {"KONKCALCNUM", 1234.5678},
                      {"KONKKEIYAKNUM", 9.75},
                      {"ZOUGENNUM", -3.25},
                      {"KONKVOLEXIST", 1},
                      {"TEKIYO", kTwoLines},
                      {"LISTKUBN", "S0000"},
                      {"STARTYMD", "20240401"},
                      {"FLAG", "010100000000000000000000"},
                      {"TOTALFLAG", "1100"},
                      {"SYUKEITAIKUBN", "01"},
                      {"TREESANSIKI", kMemo},
                      {"SEKISANSIKI", kMemo}});
    for (int no : {1, 2, 3})
        AddRow(w.sl, {{"SUMLISTNO", no},
                      {"CONNECTFLAG", 0},
                      {"TREENO", 2},
                      {"SUMLISTORDER", no},
                      {"RENKEICODE", 0},
                      {"DELCOUNT", no == 2 ? 1 : 0},
                      {"SENTAKUSIGN", 1},
                      {"SUMLISTKUBN", "C0000"},
                      {"LISTNAME", "数量計算書"},
                      {"SUMLISTTEKIYO", kTwoLines},
                      {"SUMLISTKOJO", 1},
                      {"SUMLISTMARUME", "%smcal=2\r\n"},
                      {"SUMLISTNUM1", 10.5},
                      {"SUMLISTNUM4", 4.0},
                      {"ZENKSUMLISTNUM3", 7.125},
                      {"FLAG", "0000100000000000000000000"},
                      {"SUMLISTSANSIKI", no == 3 ? QString() : kMemo}});
    for (int no : {1, 2, 3})
        AddRow(w.cl, {{"CALCLISTNO", no},
                      {"SUMLISTNO", 1},
                      {"CALCLISTORDER", no * 10},
                      {"RENKEICODE", 0},
                      {"DELCOUNT", no == 1 ? 1 : 0},
                      {"SENTAKUSIGN", 1},
                      {"CALCLISTEDAB", 2},
                      {"CALCLISTKUBN", "C0000"},
                      {"CALCLISTNAME", "床掘り"},
                      {"CALCLISTSOKUTEN", "No.1\r\nNo.2"},
                      {"CALCLISTMARUME", "%cmcal=1\r\n"},
                      {"CALCLISTTEKIYO", kTwoLines},
                      {"CALCLISTKOJO", 1},
                      {"CALCLISTNUM1", 2.5},
                      {"ZENKCALCLISTNUM2", 3.75},
                      {"ZENKVOLEXIST", 1},
                      {"CALCLISTANSWER", "A"},
                      {"FLAG", "001000000000000000000000"},
                      {"TOTALFLAG", "5100"},
                      {"CALCLISTSANSIKI", kMemo}});
    for (int no : {1, 2})
        AddRow(w.tl, {{"TANSLISTNO", no},
                      {"TANSLISTLEVEL", no - 1},
                      {"PARENTNO", no - 1},
                      {"TANSLISTORDER", 0},
                      {"SUMLISTNO", 1},
                      {"RENKEICODE", 0},
                      {"DELCOUNT", 0},
                      {"SENTAKUSIGN", 1},
                      {"TANSLISTKUBN", "U0000"},
                      {"ZAIRCODE", "Z001"},
                      {"TANSLISTNAME", "生コンクリート"},
                      {"TANSLISTKIKA", "18-8-40"},
                      {"TANSLISTKIKA2", "BB"},
                      {"CONVERTTBL", "x"},
                      {"TANSLISTMARUME", "%umcal=1\r\n"},
                      {"TANSLISTTEKIYO", kTwoLines},
                      {"TANSLISTKOJO", 1},
                      {"TANSLISTNUM1", 0.125},
                      {"TANSPLANNUM", 5.5},
                      {"FLAG", "00000000000000000000000000"},
                      {"TOTALFLAG", "0000"},
                      {"CHIKUCODE", "0101"},
                      {"MSTTANKA", 15000.0},
                      {"TANSLISTSANSIKI", kMemo},
                      {"TANSSEKISANSIKI", kMemo}});
    AddRow(w.fg, {{"FIGRCODE", 5},
                  {"DELCOUNT", 0},
                  {"SENTAKUSIGN", 1},
                  {"FIGRNAME", "断面図\r\nA"},
                  {"FIGRKUBN", 1},
                  {"FIGRFORM", FigureForm()},
                  {"FIGRINFO", SavePoleStream(Bmp(), true)}});
    AddRow(w.fg, {{"FIGRCODE", 2},
                  {"DELCOUNT", 0},
                  {"SENTAKUSIGN", 0},
                  {"FIGRNAME", "空の図"},
                  {"FIGRKUBN", 0}});
    AddRow(w.fg, {{"FIGRCODE", 9}, {"DELCOUNT", 3}, {"FIGRNAME", "削除"}});
    AddRow(w.ah, {{"ATTACODE", 1},
                  {"ATTAFLAG", 1},
                  {"DELCOUNT", 0},
                  {"ATTAORDER", 1},
                  {"ATTAKUBN", "B"},
                  {"ATTANAME", "別紙一"},
                  {"ATTACONT", kMemo}});
    AddRow(w.ah, {{"ATTACODE", 2}, {"ATTAFLAG", 0}, {"DELCOUNT", 4}});
    AddRow(w.ex,
           {{"EXCELNO", 1},
            {"EXCELORDER", 1},
            {"DELCOUNT", 0},
            {"EXCELSANSIKI", kMemo},
            {"EXCELDATA",
             SavePoleStream(QByteArray("\xD0\xCF\x11\xE0 workbook", 13).repeated(40), true)}});
    AddRow(w.ex, {{"EXCELNO", 2},
                  {"EXCELORDER", 2},
                  {"DELCOUNT", 0},
                  {"EXCELDATA", QByteArray("NO DATA!")}});
    AddRow(w.ul, {{"LISTNAME", "自由帳票"},
                  {"LISTORDER", 1},
                  {"DELCOUNT", 0},
                  {"LISTTEKIYO", kTwoLines},
                  {"LISTCONT", kMemo}});
    AddRow(w.fc, {{"FACTORNO", 17},
                  {"CALCLISTNO", 2},
                  {"FACTORLEVEL", 1},
                  {"PARENTNO", 0},
                  {"FACTORORDER", 1},
                  {"RENKEICODE", 0},
                  {"DELCOUNT", 0},
                  {"SENTAKUSIGN", 1},
                  {"FACTORCODE", "F1"},
                  {"FACTORNAME", "要素"},
                  {"MSYOTANI", "m"},
                  {"FACTORSANSIKI", kMemo}});
    AddRow(
        w.li,
        {{"LISTKUBN", "C0000"}, {"DELCOUNT", 0}, {"CONVERTTBL", "%unt\r\n"}, {"LISTATTR", kMemo}});
    AddRow(w.li, {{"LISTKUBN", "D0000"}, {"DELCOUNT", 5}, {"LISTATTR", kMemo}});
    AddRow(w.li, {{"LISTKUBN", "S0000"}, {"DELCOUNT", 0}, {"MARUME", "%smcal=1\r\n"}});
    AddRow(w.kr, {{"RECORDID", "A"}, {"RENKEINO", 1}, {"DATAHOZON", kMemo}});
    AddRow(w.kr, {{"RECORDID", "A"}, {"RENKEINO", 2}, {"DATAHOZON", kMemo}});
    AddRow(w.kr, {{"RECORDID", "B"}, {"RENKEINO", 1}});
    AddRow(w.yl, {{"YTNKCODE", "Y01"},
                  {"KOJITANKAYMD", "20240401"},
                  {"YTNKNAME", "登録品"},
                  {"YTNKTANKA", 1234.5},
                  {"DATAHOZON", kMemo}});
}

// Gives every field of every live row that FillWork left at nothing a value of its own, so that
// a field a form drops shows: whole numbers and reals, texts within their size, CR LF ended
// texts for the long ones (memos, and texts of 200 characters and more, which the CSV form keeps
// in side files, and a side file gives its text back with a line end); keys, the deletion
// number and the objects are left as they are.
void FillEveryField(Work &w)
{
    for (TMyTbl *t : w.All()) {
        std::set<QString> keys{QStringLiteral("DELCOUNT")};
        for (const TMyIdxItem &ix : t->Indexes())
            for (const QString &name : ix.FieldList())
                keys.insert(name);
        const int del = t->IndexOfField(QStringLiteral("DELCOUNT"));
        for (t->First(); !t->Eof(); t->Next()) {
            if (del >= 0 && t->GetInteger(del) != 0 && t != &w.at)
                continue;
            t->Edit();
            for (int i = 0; i < t->FieldCount(); ++i) {
                const TMyFldItem &f = t->Fields()[size_t(i)];
                if (keys.count(f.Name) || f.DataType == ftUnknown || f.DataType == ftBlob)
                    continue;
                switch (f.DataType) {
                case ftSmallint:
                case ftInteger:
                    if (t->GetInteger(i) == 0)
                        t->SetInteger(i, 1); // 1 is also what a Boolean-coded column keeps
                    break;
                case ftFloat:
                    if (t->GetFloat(i) == 0)
                        t->SetFloat(i, 2.5L);
                    break;
                default:
                    if (f.IsXML() ? DocToTagText(t->GetXML(i)).isEmpty()
                                  : t->GetString(i).isEmpty()) {
                        if (f.IsXML()) {
                            TXMLTag doc;
                            TagTextToDoc(kMemo, doc);
                            t->SetXML(i, &doc);
                        } else {
                            t->SetString(i, f.Size == 0 || f.Size >= 200
                                                ? QStringLiteral("長い%1\r\n").arg(i)
                                            : f.Size < 4 ? QStringLiteral("Z")
                                                         : QStringLiteral("値%1").arg(i % 10));
                        }
                    }
                }
            }
            t->Post();
        }
    }
}

// The names of the fields whose values differ between the live rows of two tables of the
// same kind, matched in primary-key order; "(rows)" when the rows themselves differ in number.
std::set<QString> DifferingFields(TMyTbl &a, TMyTbl &b)
{
    const std::vector<QStringList> x = LiveRows(a), y = LiveRows(b);
    if (x.size() != y.size())
        return {QStringLiteral("(rows)")};
    std::set<QString> differ;
    for (size_t r = 0; r < x.size(); ++r)
        for (qsizetype c = 0; c < x[r].size() && c < y[r].size(); ++c)
            if (x[r].at(c) != y[r].at(c))
                differ.insert(x[r].at(c).section(QLatin1Char('='), 0, 0));
    return differ;
}

// Fields the CSV layouts of 0x50300 do not carry.
std::set<QString> CsvOmits(const QString &table)
{
    static const std::map<QString, std::set<QString>> omits = {
        {QStringLiteral("ATTRIBUTEDAT"),
         {"KOJINAME_YAKU", "KOJITISAKI_YAKU", "KOJIKOSYCODE", "KOJIKOKI_YAKU", "KOJIKOKIST_YAKU",
          "KOJIKOKIEND1_YAKU", "KOJIKOKIEND2_YAKU", "ADMIVER", "KENCODE", "CHIKUKENCODE",
          "CHIKUCODE"}},
        {QStringLiteral("TREEDAT"),
         {"KANRICODE", "MSYOKIKA2", "SYUKEITAIKUBN", "KASETUKOUFLAG", "SYUKOUSYUCODE",
          "SEKISANSIKI"}},
        {QStringLiteral("SUMLISTDAT"), {"SUMLISTNUM4", "ZENKSUMLISTNUM4"}},
        {QStringLiteral("TANSLISTDAT"),
         {"TANSLISTKIKA2", "CONVERTTBL", "TANSPLANNUM", "ZENKTANSPLANNUM", "CHIKUKENCODE",
          "CHIKUCODE", "TEKIYOUYMD", "MSTTANKA", "TANSSEKISANSIKI"}},
    };
    for (const auto &[prefix, fields] : omits)
        if (table.startsWith(prefix))
            return fields;
    return {};
}

class TableFileTest : public zqtest::DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CreateWorkSchema(Db(), QStringLiteral("0001"));
        CreateWorkSchema(Db(), QStringLiteral("0002"));
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = Folder() + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

// Every field of every table comes back from the XML form; from the CSV form every field but
// exactly those its layouts do not carry, and the registered prices not at all.
TEST_P(TableFileTest, EveryTableRoundTripsInXmlAndCsv)
{
    Work source(&Db(), QStringLiteral("0001"));
    FillWork(source);
    FillEveryField(source);
    for (const TDBVerList &v : {kXml, kCsv}) {
        SCOPED_TRACE(v.Number);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const QStringList files = source.ExportAll(v, folder);
        const bool xml = v.Number == kXml.Number;
        EXPECT_EQ(files.size(), xml ? 13 : 12); // the registered prices have no CSV form
        for (const QString &f : files)
            EXPECT_TRUE(QFile::exists(folder + f)) << f.toStdString();
        EXPECT_EQ(source.fg.Eof(), true);

        CreateWorkSchema(Db(), QStringLiteral("0002"));
        Work target(&Db(), QStringLiteral("0002"));
        for (TMyTbl *t : target.All())
            if (t != &target.at)
                AddFiller(*t);
        target.ImportAll(v, folder);

        std::vector<TMyTbl *> a = source.All(), b = target.All();
        for (size_t i = 0; i < a.size(); ++i) {
            const QString name =
                a[i]->TableName().section(QLatin1Char('.'), -1); // without the schema
            SCOPED_TRACE(name.toStdString());
            if (!xml && name.startsWith(QLatin1String("YTNKLISTDAT"))) {
                // Not carried at all: the import leaves the table as it was.
                EXPECT_EQ(LiveRows(*b[i]).size(), 1u);
                continue;
            }
            EXPECT_EQ(DifferingFields(*a[i], *b[i]), xml ? std::set<QString>{} : CsvOmits(name));
            // Nothing deleted comes over.
            const int del = b[i]->IndexOfField(QStringLiteral("DELCOUNT"));
            for (b[i]->First(); del >= 0 && !b[i]->Eof(); b[i]->Next())
                EXPECT_EQ(b[i]->GetInteger(del), 0);
        }
        EXPECT_EQ(target.fg.RecordCount(), 2);
        EXPECT_FALSE(
            QFile::exists(folder + QStringLiteral("EXT/FGD2.dat"))); // the empty figure has none

        // Every XML file is well-formed and its bytes are CP932.
        QDirIterator it(folder, {QStringLiteral("*.XML")}, QDir::Files);
        int xmlFiles = 0;
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QXmlStreamReader reader(bytes);
            while (!reader.atEnd())
                reader.readNext();
            EXPECT_FALSE(reader.hasError())
                << f.fileName().toStdString() << reader.errorString().toStdString();
            QStringDecoder dec("windows-31j");
            const QString text = dec.decode(bytes);
            EXPECT_FALSE(dec.hasError());
            EXPECT_TRUE(text.contains(QLatin1String("encoding=\"Shift_JIS\"")));
            ++xmlFiles;
        }
        EXPECT_EQ(xmlFiles, xml ? 13 : 0);
    }
}

TEST(OldFlagTexts, ConvertTheOldLayouts)
{
    const struct
    {
        const char *old, *total;
    } totals[] = {{"2ab", "510ab"}, {"1", "110"},   {"3x", "910x"},
                  {"", "000"},      {"a1", "0001"}, {"9zz", "000zz"}};
    for (const auto &c : totals)
        EXPECT_EQ(ConvertOldTotalFlag(QString::fromLatin1(c.old)), QString::fromLatin1(c.total))
            << c.old;
    EXPECT_EQ(ConvertOldFlag(QString()), QStringLiteral("0"));
    EXPECT_EQ(ConvertOldFlag(QStringLiteral("1010")), QStringLiteral("01010"));
}

TEST(SharedSideTexts, EqualShortTextsShareOneNumber)
{
    TCSVFUnList list;
    EXPECT_EQ(list.FindOrAdd(QStringLiteral("abc"), 5), 5);
    EXPECT_EQ(list.FindOrAdd(QStringLiteral("abc"), 9), 5);
    EXPECT_EQ(list.FindOrAdd(QStringLiteral("ABC"), 9), 9); // case-sensitive
    EXPECT_EQ(list.FindOrAdd(QStringLiteral("漢字"), 2), 2);
    EXPECT_EQ(list.FindOrAdd(QStringLiteral("aaa"), 7), 7);
    EXPECT_EQ(list.FindOrAdd(QStringLiteral("漢字"), 8), 2);
    EXPECT_EQ(list.FindOrAdd(QStringLiteral("aaa"), 1), 7);
    // 1024 bytes still share (512 double-byte characters); 1025 bytes never do.
    const QString atLimit(512, QChar(0x3042));
    EXPECT_EQ(list.FindOrAdd(atLimit, 3), 3);
    EXPECT_EQ(list.FindOrAdd(atLimit, 4), 3);
    const QString over = QString(1025, QLatin1Char('x'));
    EXPECT_EQ(list.FindOrAdd(over, 3), 3);
    EXPECT_EQ(list.FindOrAdd(over, 4), 4);
    for (int i = 1; i < list.Count(); ++i)
        EXPECT_LT(list[i - 1]->Text, list[i]->Text);
}

TEST(TableFileNames, OnlyPlainNamesJoinAFolder)
{
    const struct
    {
        const char *name;
        bool plain;
    } names[] = {{"KRD1.txt", true}, {"LIC1,txt", true}, {"..x", true},       {"../x", false},
                 {"/etc/x", false},  {"..", false},      {".", false},        {"", false},
                 {"a\\b", false},    {"EXT/x", false},   {"..\\..\\x", false}};
    for (const auto &n : names)
        EXPECT_EQ(IsPlainFileName(QString::fromLatin1(n.name)), n.plain) << n.name;
    EXPECT_THROW(FileInFolder(QStringLiteral("/tmp/"), QStringLiteral("../x")), EZQError);
    EXPECT_EQ(FileInFolder(QStringLiteral("/tmp"), QStringLiteral("a.txt")),
              QStringLiteral("/tmp/a.txt"));

    const struct
    {
        const char *path, *folder, *prefix;
    } paths[] = {{"/w/abc.zqd", "/w/", "abc"},
                 {"/w/", "/w/", ""},
                 {"/w/a.b.zqd", "/w/", "a.b"},
                 {"/w/a\\b.zqd", "/w/", "a\\b"}};
    for (const auto &p : paths) {
        const TTableFilePath t(QString::fromLatin1(p.path));
        EXPECT_EQ(t.Folder, QString::fromLatin1(p.folder));
        EXPECT_EQ(t.Prefix, QString::fromLatin1(p.prefix));
    }
}

TEST_P(TableFileTest, NamesLeavingTheFolderAreRefusedAndRowsKept)
{
    Work w(&Db(), QStringLiteral("0001"));
    AddRow(w.kr, {{"RECORDID", "A"}, {"RENKEINO", 1}, {"DATAHOZON", "keep"}});
    AddRow(w.fg, {{"FIGRCODE", 1}, {"DELCOUNT", 0}, {"FIGRNAME", "keep"}});
    const auto before = LiveRows(w.kr);
    // A readable file just outside the folder, which a crafted name would reach.
    QDir().mkpath(Folder() + QStringLiteral("d/EXT"));
    Write(QStringLiteral("x"), "secret");
    Write(QStringLiteral("d/x"), "secret");
    const QString d = Folder() + QStringLiteral("d/");
    QString f;
    for (const char *cell : {"../x", "/etc/hostname", "..\\\\x", "../EXT/../x"}) {
        SCOPED_TRACE(cell);
        Write(QStringLiteral("d/KRW.CSV"), QByteArray("A,1,") + cell + "\r\n");
        try {
            ImportKRW(w.kr, nullptr, kCsv, d, f);
            ADD_FAILURE() << "no error";
        } catch (const ETableImportError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("関連テーブルのインポートエラー\n")));
            EXPECT_EQ(e.FileName, d + QStringLiteral("KRW.CSV"));
            EXPECT_FALSE(e.Cause.isEmpty());
        }
        EXPECT_EQ(LiveRows(w.kr), before);
    }
    const auto figures = LiveRows(w.fg);
    for (const char *name : {"../x", "/etc/hostname"}) {
        Write(QStringLiteral("d/FGW.XML"),
              QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><ROOT><DATA>"
                         "<FIGRCODE>3</FIGRCODE><FIGRKUBN>0</FIGRKUBN><FIGRINFO>") +
                  name + "</FIGRINFO></DATA></ROOT>");
        EXPECT_THROW(ImportFGW(w.fg, nullptr, kXml, nullptr, d, f), ETableImportError) << name;
        EXPECT_EQ(LiveRows(w.fg), figures);
    }
}

TEST_P(TableFileTest, SideFilesAreSharedNumberedAndPrefixed)
{
    Work w(&Db(), QStringLiteral("0001"));
    const QString longText(1025, QLatin1Char('L'));
    AddRow(w.kr, {{"RECORDID", "A"}, {"RENKEINO", 1}, {"DATAHOZON", "x"}});
    AddRow(w.kr, {{"RECORDID", "A"}, {"RENKEINO", 2}, {"DATAHOZON", "x"}});
    AddRow(w.kr, {{"RECORDID", "A"}, {"RENKEINO", 3}});
    AddRow(w.kr, {{"RECORDID", "B"}, {"RENKEINO", 1}, {"DATAHOZON", longText}});
    AddRow(w.kr, {{"RECORDID", "B"}, {"RENKEINO", 2}, {"DATAHOZON", longText}});
    AddRow(w.li, {{"LISTKUBN", "A0000"}, {"DELCOUNT", 0}, {"CONVERTTBL", "c"}, {"LISTATTR", "a"}});
    AddRow(w.li, {{"LISTKUBN", "B0000"}, {"DELCOUNT", 1}, {"LISTATTR", "gone"}});
    AddRow(w.li, {{"LISTKUBN", "C0000"}, {"DELCOUNT", 0}, {"MARUME", "m"}});
    QString f;
    ExportKRW(w.kr, nullptr, kCsv, Folder() + QStringLiteral("abc.zqd"), f);
    EXPECT_EQ(f, QStringLiteral("abcKRW.CSV"));
    EXPECT_EQ(
        LoadTextFile(Folder() + f),
        QStringLiteral("A,1,KRD1.txt\r\nA,2,KRD1.txt\r\nA,3,\r\nB,1,KRD4.txt\r\nB,2,KRD5.txt\r\n"));
    const QString ext = Folder() + QStringLiteral("abcEXT/");
    EXPECT_EQ(QDir(ext).entryList(QDir::Files), QStringList({"KRD1.txt", "KRD4.txt", "KRD5.txt"}));
    QFile side(ext + QStringLiteral("KRD1.txt"));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly));
    EXPECT_EQ(side.readAll(), QByteArray("x")); // exactly the text, no line end added

    ExportLIW(w.li, nullptr, kCsv, Folder(), f);
    EXPECT_EQ(f, QStringLiteral("LIW.CSV"));
    EXPECT_EQ(LoadTextFile(Folder() + f),
              QStringLiteral("A0000,\"LIC1,txt\",,LID1.txt\r\nC0000,,\"LIM2,txt\",\r\n"));
    ExportKRW(w.kr, nullptr, kXml, Folder() + QStringLiteral("abc.zqd"), f);
    EXPECT_EQ(f, QStringLiteral("abcKRW.XML"));

    // Read back, a side-file text ends with CR LF.
    ImportLIW(w.li, nullptr, kCsv, Folder(), f);
    w.li.First();
    EXPECT_EQ(w.li.GetString(3), QStringLiteral("c\r\n"));
    EXPECT_EQ(w.li.RecordCount(), 2);
}

TEST_P(TableFileTest, CsvFilesTellWhichCharactersCouldNotBeWritten)
{
    Work w(&Db(), QStringLiteral("0001"));
    AddRow(w.fc, {{"FACTORNO", 17},
                  {"CALCLISTNO", 2},
                  {"FACTORLEVEL", 1},
                  {"PARENTNO", 0},
                  {"FACTORORDER", 1},
                  {"RENKEICODE", 0},
                  {"DELCOUNT", 0},
                  {"SENTAKUSIGN", 1},
                  {"FACTORCODE", "F1"},
                  {"FACTORNAME", QString::fromUtf8("要素😀−")},
                  {"MSYOTANI", "m"},
                  {"FACTORSANSIKI", QString::fromUtf8("x〜\U00020BB7")}});
    zqtest::MessageScript messages;
    QString f;
    ExportFCW(w.fc, nullptr, kCsv, Folder(), f);
    QFile csv(Folder() + f);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), "17,2,1,0,1,0,1,F1," + Cp932Encode(QString::fromUtf8("要素")) +
                                 "\x81\xac\x81\x7c,m,FCD17.txt\r\n");
    QFile side(Folder() + QStringLiteral("EXT/FCD17.txt"));
    ASSERT_TRUE(side.open(QIODevice::ReadOnly));
    EXPECT_EQ(side.readAll(), QByteArray("x\x81\x60\x81\xac"));
    // one warning for the table file and its side files
    ASSERT_EQ(messages->shown.size(), 1u);
    const QString text = messages->shown[0].text;
    EXPECT_TRUE(text.contains(QString::fromUtf8("😀（U+1F600）、𠮷（U+20BB7）")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("FCW.CSV"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("FCD17.txt"))) << text.toStdString();

    // The file reads back as what it holds: the substitute in place of each character.
    ImportFCW(w.fc, nullptr, kCsv, Folder(), f);
    w.fc.First();
    EXPECT_EQ(w.fc.GetString(w.fc.IndexOfField(QStringLiteral("FACTORNAME"))),
              QString::fromUtf8("要素〓－"));
}

TEST_P(TableFileTest, MissingFilesAndRootsFailOrKeepAsTheirTablesDo)
{
    Work w(&Db(), QStringLiteral("0001"));
    AddRow(w.kr, {{"RECORDID", "A"}, {"RENKEINO", 1}});
    AddRow(w.li, {{"LISTKUBN", "A0000"}, {"DELCOUNT", 0}});
    AddRow(w.cl, {{"CALCLISTNO", 1},
                  {"SUMLISTNO", 1},
                  {"CALCLISTORDER", 1},
                  {"RENKEICODE", 0},
                  {"DELCOUNT", 0}});
    QString f;
    // A missing link CSV keeps the rows; any other missing CSV fails before deleting.
    ImportKRW(w.kr, nullptr, kCsv, Folder(), f);
    EXPECT_EQ(w.kr.RecordCount(), 1);
    EXPECT_THROW(ImportLIW(w.li, nullptr, kCsv, Folder(), f), ETableImportError);
    EXPECT_EQ(w.li.RecordCount(), 1);
    // A broken XML file of a generically read table rolls the delete back.
    Write(QStringLiteral("CLW.XML"),
          "<?xml version=\"1.0\"?><ROOT><DATA><CALCLISTNO>5</CALCLISTNO></DATA>");
    EXPECT_THROW(ImportCLW(w.cl, nullptr, kXml, Folder(), f), ETableImportError);
    EXPECT_EQ(w.cl.RecordCount(), 1);
    // A document without the root is no table file: refused, every table keeps its rows.
    for (const char *name : {"KRW.XML", "CLW.XML"})
        Write(QString::fromLatin1(name), "<?xml version=\"1.0\"?><OTHER/>");
    EXPECT_THROW(ImportKRW(w.kr, nullptr, kXml, Folder(), f), ETableImportError);
    EXPECT_EQ(w.kr.RecordCount(), 1);
    EXPECT_THROW(ImportCLW(w.cl, nullptr, kXml, Folder(), f), ETableImportError);
    EXPECT_EQ(w.cl.RecordCount(), 1);
    // A registered price without its key fields gets a placeholder key.
    Write(QStringLiteral("YLW.XML"),
          "<?xml version=\"1.0\"?><ROOT><DATA><YTNKNAME>n</YTNKNAME></DATA></ROOT>");
    ImportYLW(w.yl, nullptr, kXml, Folder(), f);
    w.yl.First();
    EXPECT_EQ(w.yl.GetString(1), QString(16, QLatin1Char('9')));
    EXPECT_EQ(w.yl.GetString(2), QString(8, QLatin1Char('9')));
    // Registered prices have no CSV form at all.
    f = QStringLiteral("unchanged");
    ExportYLW(w.yl, nullptr, kCsv, Folder(), f);
    EXPECT_EQ(f, QStringLiteral("unchanged"));
}

TEST_P(TableFileTest, FiguresGoOutInNumberOrderWithRawOrCompressedData)
{
    Work w(&Db(), QStringLiteral("0001"));
    const QByteArray raw = QByteArray("embedded object ").repeated(30);
    for (int code : {5, 2, 9})
        AddRow(w.fg, {{"FIGRCODE", code},
                      {"DELCOUNT", 0},
                      {"FIGRKUBN", code == 9 ? 7 : 0},
                      {"FIGRINFO", SavePoleStream(raw, true)}});
    QString f;
    for (quint32 v : {0x50000u, 0x50001u}) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        ExportFGW(w.fg, nullptr, Ver(v), nullptr, folder, f);
        const QStringList lines =
            LoadTextFile(folder + f).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith(QLatin1String("2,")) &&
                    lines[1].startsWith(QLatin1String("5,")) &&
                    lines[2].startsWith(QLatin1String("9,")));
        QFile data(folder + QStringLiteral("EXT/FGD9.dat"));
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const QByteArray bytes = data.readAll();
        EXPECT_EQ(bytes.startsWith("POLE"), v > 0x50000);
        EXPECT_EQ(LoadPoleStream(bytes), raw);
        CreateWorkSchema(Db(), QStringLiteral("0002"));
        Work t(&Db(), QStringLiteral("0002"));
        ImportFGW(t.fg, nullptr, Ver(v), nullptr, folder, f);
        ASSERT_TRUE(t.fg.FindKey({9}));
        EXPECT_EQ(t.fg.GetSmallint(fgwKubn), 0); // kind 7 loads as an object
        EXPECT_EQ(LoadPoleStream(t.fg.GetVariant(fgwInfo).toByteArray()), raw);
    }
}

// Every file of a path and its bytes, below a folder.
std::map<QString, QByteArray> FilesBelow(const QString &folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        files[QDir(folder).relativeFilePath(f.fileName())] = f.readAll();
    }
    return files;
}

// Table files written straight into an archive are the files an export writes into a folder,
// with the data files of the figures beside them; the folder they are named in is never made,
// a file is not written while another is, and an archive not committed leaves nothing.
TEST_P(TableFileTest, TableFilesWrittenIntoAnArchiveAreTheFilesOfAFolder)
{
    Work w(&Db(), QStringLiteral("0001"));
    for (int no = 1; no <= 300; ++no)
        AddRow(w.cl,
               {{"CALCLISTNO", no},
                {"SUMLISTNO", 1},
                {"CALCLISTORDER", no},
                {"RENKEICODE", 0},
                {"DELCOUNT", 0},
                {"CALCLISTNAME", QStringLiteral("掘削土量＝延長×断面積（測点No.%1）").arg(no)}});
    for (int code : {5, 2})
        AddRow(w.fg, {{"FIGRCODE", code},
                      {"DELCOUNT", 0},
                      {"FIGRKUBN", 0},
                      {"FIGRINFO", SavePoleStream(QByteArray("figure ").repeated(code), true)}});
    const auto exportTo = [&](const QString &folder) {
        QString f;
        ExportCLW(w.cl, nullptr, kXml, false, folder, f);
        ExportFGW(w.fg, nullptr, kXml, nullptr, folder, f);
    };
    QTemporaryDir dir;
    const QString onDisk = dir.filePath(QStringLiteral("disk/"));
    ASSERT_TRUE(QDir().mkpath(onDisk));
    exportTo(onDisk);
    const std::map<QString, QByteArray> expected = FilesBelow(onDisk);
    ASSERT_TRUE(expected.count(QStringLiteral("EXT/FGD5.dat")) &&
                expected.count(QStringLiteral("CLW.XML")));

    const QString named = dir.filePath(QStringLiteral("named/"));
    const QString zip = dir.filePath(QStringLiteral("files.zqd"));
    {
        TArchiveWriter archive(zip, QStringLiteral("pass"));
        ASSERT_EQ(archive.Open(), kArcOk);
        const tablefile::TTableFileArchive into(named, archive);
        exportTo(named);
        EXPECT_THROW(tablefile::WriteExportFile(named + QStringLiteral("A.XML"),
                                                [&](QIODevice *) {
                                                    tablefile::WriteExportBytes(
                                                        named + QStringLiteral("B.XML"), "b");
                                                }),
                     EFileError);
        ASSERT_EQ(archive.Commit(), kArcOk);
    }
    EXPECT_FALSE(QFileInfo::exists(named));
    TArchiver archiver;
    archiver.Password = QStringLiteral("pass");
    ASSERT_EQ(archiver.Extract(zip, dir.filePath(QStringLiteral("out"))), kArcOk);
    std::map<QString, QByteArray> packed = FilesBelow(dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(packed.erase(QStringLiteral("A.XML")), 1u); // begun before the refused one
    EXPECT_EQ(packed, expected);

    const QString dropped = dir.filePath(QStringLiteral("dropped.zqd"));
    {
        TArchiveWriter archive(dropped, QStringLiteral("pass"));
        ASSERT_EQ(archive.Open(), kArcOk);
        const tablefile::TTableFileArchive into(named, archive);
        exportTo(named);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("files.zqd")});
}

TEST_P(TableFileTest, OlderCsvFoldersImportWithTheirColumnShifts)
{
    const QByteArray memo = Cp932Encode(QStringLiteral("%blenv\r\n"));
    for (quint32 v : {0x47000u, 0x45000u}) {
        SCOPED_TRACE(v);
        QTemporaryDir dir;
        const QString d = dir.path() + QLatin1Char('/');
        auto put = [&](const char *name, const QString &text) {
            QDir().mkpath(d + QStringLiteral("EXT"));
            QFile out(d + QString::fromLatin1(name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(Cp932Encode(text));
        };
        const bool v47 = v == 0x47000;
        // Attribute: NENDOHAN only from 0x47000, no JICHITAICODE before 0x50100, PRODUCT only from
        // 0x46000.
        put("ATW.CSV",
            QStringLiteral("1,K1,1,名前,地先,管理,SEKI,JC,事業,5,") +
                (v47 ? QStringLiteral("2023,") : QString()) +
                QStringLiteral(
                    "KK,区分,GY,県,市,河川,発注,20240101,契約,工種,3,100,20240101,20240301,"
                    "20240401,条件,\"一\n二\",20240101,1200,20240102,1300,20240101,20240101,2,"
                    "user,6,7,8,9,") +
                (v47 ? QStringLiteral("9,") : QString()) + QStringLiteral("ATD.txt\r\n"));
        put("EXT/ATD.txt", QStringLiteral("%blenv\r\n"));
        // Tree: six quantity columns and the three contract ones only from 0x46000; flags converted
        // below it.
        put("TRW.CSV",
            QStringLiteral("2,1,1,1,0,1,M1,001,名称,規格,m,,,") +
                (v47 ? QStringLiteral("0.5,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,1,1,1,1,1,1,")
                     : QStringLiteral("1.5,2.5,3.5,4.5,5.5,6.5,7.5,")) +
                QStringLiteral("摘要,,,S0000,20240101,0101,2ab,\r\n"));
        // Sheets: the previous totals exist from 0x45000; flags converted below 0x46000.
        put("SLW.CSV", QStringLiteral("1,0,2,1,0,1,C0000,名前,種別,摘要,1,,1,2,3,4,5,6,0010,\r\n"));
        // Calculation rows: no existence columns below 0x46000.
        put("CLW.CSV",
            QStringLiteral("1,1,10,0,1,0,C0000,床掘り,No.1,位置,規格,,摘要,1,2.5,3.5,4.5,5.5,") +
                (v47 ? QStringLiteral("1,1,") : QString()) + QStringLiteral("答,0100,2x,\r\n"));
        for (const char *empty : {"FGW.CSV", "AHW.CSV", "EXW.CSV", "ULW.CSV", "FCW.CSV", "LIW.CSV"})
            put(empty, QString());
        if (v47)
            put("TLW.CSV", QStringLiteral("1,0,0,0,1,0,1,U0000,Z1,T1,名,位置,規格,,摘要,1,1.5,2.5,"
                                          "3.5,4.5,1,1,答,F,T,\r\n"));

        CreateWorkSchema(Db(), QStringLiteral("0002"));
        Work w(&Db(), QStringLiteral("0002"));
        w.ImportAll(Ver(v), d);

        w.at.First();
        auto at = [&](const char *n) {
            return w.at.GetString(w.at.IndexOfField(QString::fromLatin1(n)));
        };
        EXPECT_EQ(at("SEKICODE"), QStringLiteral("SEKI"));
        EXPECT_EQ(at("NENDOHAN"), v47 ? QStringLiteral("2023") : QStringLiteral("9999"));
        EXPECT_EQ(at("JICHITAICODE"), QStringLiteral("99999"));
        EXPECT_EQ(at("KOJIKUBN"), QStringLiteral("KK"));
        EXPECT_EQ(at("KOJITEKIYO"), QStringLiteral("一\r\n二"));
        EXPECT_EQ(at("TAIKEISPNO"), QStringLiteral("6"));
        EXPECT_EQ(at("KOJISPL5NO"), QStringLiteral("9"));
        EXPECT_EQ(at("PRODUCT"),
                  v47 ? QStringLiteral("9") : QStringLiteral("10")); // a column from 0x46000
        EXPECT_EQ(at("GYOMUKUBN"), QStringLiteral("1"));
        EXPECT_EQ(DocToTagText(w.at.GetXML(atwKojiSansiki)), DocToTagText([&] {
                      static TXMLTag doc;
                      TagTextToDoc(QStringLiteral("%blenv\r\n"), doc);
                      return &doc;
                  }()));

        w.tr.First();
        auto tr = [&](const char *n) {
            return w.tr.GetString(w.tr.IndexOfField(QString::fromLatin1(n)));
        };
        const struct
        {
            const char *field, *v47, *v45;
        } tree[] = {{"MSYOCODESEQ", "001", "001"},       {"ZENKCALCHOZNNUM", "0.5", "1.5"},
                    {"ZENKCALCNUM", "1.5", "1.5"},       {"KONKPLANNUM", "5.5", "4.5"},
                    {"ZENKPLANHOZNNUM", "3.5", "3.5"},   {"ZENKKEIYAKNUM", "7.5", "5.5"},
                    {"ZENKKEIYAKHOZNNUM", "6.5", "5.5"}, {"KONKKEIYAKNUM", "8.5", "6.5"},
                    {"ZOUGENNUM", "9.5", "7.5"},         {"KONKKEIYAKVOLEXIST", "1", "0"},
                    {"TEKIYO", "摘要", "摘要"},          {"FLAG", "0101", "00101"},
                    {"TOTALFLAG", "2ab", "510ab"},       {"HONFUTAIKUBN", "0", "0"}};
        for (const auto &c : tree)
            EXPECT_EQ(tr(c.field), QString::fromUtf8(v47 ? c.v47 : c.v45)) << c.field;

        w.sl.First();
        auto sl = [&](const char *n) {
            return w.sl.GetString(w.sl.IndexOfField(QString::fromLatin1(n)));
        };
        EXPECT_EQ(sl("ZENKSUMLISTNUM3"), QStringLiteral("6"));
        EXPECT_EQ(sl("SUMLISTNUM4"), QStringLiteral("0"));
        EXPECT_EQ(sl("FLAG"), v47 ? QStringLiteral("0010") : QStringLiteral("00010"));

        w.cl.First();
        auto cl = [&](const char *n) {
            return w.cl.GetString(w.cl.IndexOfField(QString::fromLatin1(n)));
        };
        EXPECT_EQ(cl("ZENKCALCLISTNUM2"), QStringLiteral("5.5"));
        EXPECT_EQ(cl("ZENKVOLEXIST"), v47 ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(cl("CALCLISTANSWER"), QStringLiteral("答"));
        EXPECT_EQ(cl("FLAG"), v47 ? QStringLiteral("0100") : QStringLiteral("00100"));
        EXPECT_EQ(cl("TOTALFLAG"), v47 ? QStringLiteral("2x") : QStringLiteral("510x"));

        EXPECT_EQ(w.tl.RecordCount(), v47 ? 1 : 0);
        if (v47) {
            w.tl.First();
            EXPECT_EQ(w.tl.GetString(w.tl.IndexOfField(QStringLiteral("TANSLISTANSWER"))),
                      QStringLiteral("答"));
            EXPECT_EQ(w.tl.GetString(w.tl.IndexOfField(QStringLiteral("TANSLISTTEKIYO"))),
                      QStringLiteral("摘要"));
        }
    }
}

TEST_P(TableFileTest, OldestTreeAndAttributeLayouts)
{
    // A tree file of 0x20200, under the design file's own name.
    Write(QStringLiteral("des.TRW.CSV"),
          Cp932Encode(QStringLiteral("5,0,0,0,1,22201010,M,名,規,m,,1,2,3,4,5,a,b,c,A\r\n"
                                     "6,0,4,17,2,,M,名,規,m,,1,2,3,4,5,a,b,c,Q\r\n")));
    Work w(&Db(), QStringLiteral("0001"));
    QString f;
    ImportTRW(w.tr, nullptr, Ver(0x20200), Folder() + QStringLiteral("des.zqd"), f);
    EXPECT_EQ(f, QStringLiteral("des.TRW.CSV"));
    const struct
    {
        int no, level, parent, del;
        const char *list;
        int flags[9]; // flags 1 to 8 and 16
    } rows[] = {{5, 2, -1, -1, "S0000", {1, 1, 1, 0, 0, 1, 1, 1, 1}},
                {6, 4, 17, -1, "00000", {0, 0, 0, 0, 0, 1, 0, 1, 0}}};
    for (const auto &r : rows) {
        ASSERT_TRUE(w.tr.FindKey({r.no}));
        EXPECT_EQ(w.tr.GetInteger(2), r.level);
        EXPECT_EQ(w.tr.GetInteger(3), r.parent);
        EXPECT_EQ(w.tr.GetInteger(6), r.del);
        EXPECT_EQ(w.tr.GetString(w.tr.IndexOfField(QStringLiteral("LISTKUBN"))),
                  QString::fromLatin1(r.list));
        const int flagNos[] = {1, 2, 3, 4, 5, 6, 7, 8, 16};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(w.tr.GetFlag(flagNos[i]), r.flags[i]) << r.no << " flag " << flagNos[i];
        EXPECT_EQ(w.tr.GetInteger(w.tr.IndexOfField(QStringLiteral("SENTAKUSIGN"))), 1);
    }

    // The band from 0x30000: inline texts, converted flags, the list code completed below 0x32000.
    Write(QStringLiteral("TRW.CSV"),
          Cp932Encode(
              QStringLiteral("7,0,3,0,4,1010,M,名,規,m,\"%unt\n\",,1,2,3,4,5,a,b,c,S000,\r\n")));
    for (quint32 v : {0x31000u, 0x32000u}) {
        ImportTRW(w.tr, nullptr, Ver(v), Folder(), f);
        ASSERT_TRUE(w.tr.FindKey({7}));
        EXPECT_EQ(w.tr.GetInteger(2), 3);
        EXPECT_EQ(w.tr.GetInteger(3), 3);
        EXPECT_EQ(w.tr.GetInteger(4), 4);
        EXPECT_EQ(w.tr.GetInteger(6), 0);
        EXPECT_EQ(w.tr.GetString(w.tr.IndexOfField(QStringLiteral("FLAG"))),
                  QStringLiteral("01010"));
        EXPECT_EQ(w.tr.GetString(w.tr.IndexOfField(QStringLiteral("CONVERTTBL"))),
                  QStringLiteral("%unt\r\n"));
        EXPECT_EQ(w.tr.GetString(w.tr.IndexOfField(QStringLiteral("LISTKUBN"))),
                  v == 0x31000u ? QStringLiteral("S0000") : QStringLiteral("S000"));
        EXPECT_EQ(w.tr.GetFloat(w.tr.IndexOfField(QStringLiteral("ZENKCALCHOZNNUM"))), 1);
    }

    // An attribute file of 0x201600: the old municipal codes are brought up to date.
    Write(QStringLiteral("ATW.XML"),
          Cp932Encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><ROOT><DATA>"
                                     "<KOJICODE>K9</KOJICODE><KOJINAME>工事</KOJINAME>"
                                     "<SYSTEMKUBN>202</SYSTEMKUBN><JICHITAICODE>99998"
                                     "</JICHITAICODE><DELCOUNT>7</DELCOUNT></DATA></ROOT>")));
    for (quint32 v : {0x201600u, 0x201700u}) {
        w.at.ClearBuffers();
        ImportATW(w.at, nullptr, Ver(v), f, QStringLiteral("NEW"), Folder());
        EXPECT_FALSE(w.at.BufferOnly);
        EXPECT_EQ(w.at.RecordCount(), 0); // buffers only
        w.at.BufferOnly = true;
        EXPECT_EQ(w.at.GetString(atwKojiCode), QStringLiteral("NEW"));
        EXPECT_EQ(w.at.GetString(2), QStringLiteral("工事"));
        EXPECT_EQ(w.at.GetInteger(atwDelCount), 0);
        EXPECT_EQ(w.at.GetInteger(11), v == 0x201600u ? 201 : 202);
        EXPECT_EQ(w.at.GetString(12),
                  v == 0x201600u ? QStringLiteral("99999") : QStringLiteral("99998"));
        w.at.BufferOnly = false;
    }
}

// ---- CSV rows of data versions below 0x40000

struct OldRowCheck
{
    int key;
    std::vector<std::pair<const char *, const char *>>
        fields; // "#n": flag n; blobs as their unpacked bytes
};
struct OldFileCase
{
    const char *code;
    quint32 version;
    const char *csv;
    std::vector<std::pair<const char *, QByteArray>> sideFiles;
    std::vector<OldRowCheck> rows;
};

TMyTbl &TableOf(Work &w, const char *code)
{
    const std::map<std::string, TMyTbl *> tables = {
        {"EX", &w.ex}, {"AH", &w.ah}, {"FG", &w.fg}, {"CL", &w.cl}, {"SL", &w.sl}};
    return *tables.at(code);
}

void ImportOld(Work &w, const char *code, quint32 version, const QString &path)
{
    QString f;
    const TDBVerList v = Ver(version);
    const std::string c = code;
    if (c == "EX")
        ImportEXW(w.ex, nullptr, v, nullptr, path, f);
    else if (c == "AH")
        ImportAHW(w.ah, nullptr, v, path, f);
    else if (c == "FG")
        ImportFGW(w.fg, nullptr, v, nullptr, path, f);
    else if (c == "CL")
        ImportCLW(w.cl, nullptr, v, path, f);
    else
        ImportSLW(w.sl, nullptr, v, path, f);
}

QString FieldOrFlag(TMyTbl &t, const char *name)
{
    if (name[0] == '#')
        return QString::number(t.GetFlag(std::atoi(name + 1)));
    const int i = t.IndexOfField(QString::fromLatin1(name));
    EXPECT_GE(i, 0) << name;
    if (t.Fields()[size_t(i)].DataType == ftBlob) {
        const QByteArray bytes = t.GetVariant(i).toByteArray();
        return QString::fromLatin1(bytes.startsWith("POLE") ? LoadPoleStream(bytes) : bytes);
    }
    return t.GetString(i);
}

// Writes a hand-built folder of an old design file: the oldest files carry the design's name.
QString WriteOldFolder(const QString &dir, const char *code, quint32 version, const char *csv,
                       const std::vector<std::pair<const char *, QByteArray>> &sideFiles)
{
    const bool oldest = version < 0x20300;
    const QString prefix = oldest ? QStringLiteral("des.") : QString();
    const QString ext = dir + prefix + QStringLiteral("EXT/");
    QDir().mkpath(ext);
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    write(dir + prefix + QString::fromLatin1(code) + QStringLiteral("W.CSV"),
          Cp932Encode(QString::fromUtf8(csv)));
    for (const auto &[name, bytes] : sideFiles)
        write(ext + QString::fromLatin1(name), bytes);
    return oldest ? dir + QStringLiteral("des.zqd") : dir;
}

TEST_P(TableFileTest, CsvRowsBelow0x40000ImportFieldByField)
{
    const QByteArray object = QByteArray("old embedded object ").repeated(8);
    const QByteArray memo = Cp932Encode(QStringLiteral("%blcalc\r\n%calc=1"));
    const std::string sv0 = SheetKindCode(0x340000).toStdString(),
                      cvs = SheetKindCode(0x441000).toStdString(),
                      cuu = SheetKindCode(0x491000).toStdString(),
                      cvf = SheetKindCode(0x443000).toStdString();
    const OldFileCase cases[] = {
        // Excel folder: the current layout in every band, rows alive.
        {"EX",
         0x23100,
         "1,2,EXS1.txt,EXD1.dat\r\n2,3,,\r\n",
         {{"EXS1.txt", memo}, {"EXD1.dat", object}},
         {{1,
           {{"EXCELORDER", "2"},
            {"DELCOUNT", "0"},
            {"EXCELSANSIKI", "%blcalc\r\n%calc=1\r\n"},
            {"EXCELDATA", object.constData()}}},
          {2, {{"EXCELORDER", "3"}, {"EXCELSANSIKI", ""}, {"EXCELDATA", "NO DATA!"}}}}},
        // Attachments: the content inline; the older band waits for its conversion (DELCOUNT -1).
        {"AH",
         0x20200,
         "3,1,2,B,別紙,\"一\n二\"\r\n",
         {},
         {{3,
           {{"ATTAFLAG", "1"},
            {"ATTAORDER", "2"},
            {"ATTAKUBN", "B"},
            {"ATTANAME", "別紙"},
            {"ATTACONT", "一\r\n二"},
            {"DELCOUNT", "-1"}}}}},
        {"AH",
         0x30000,
         "3,0,5,C,名,内容\r\n",
         {},
         {{3, {{"ATTAFLAG", "0"}, {"ATTAORDER", "5"}, {"ATTACONT", "内容"}, {"DELCOUNT", "0"}}}}},
        // Figures: one column skipped, the data file loaded as an object, no display settings.
        {"FG",
         0x21000,
         "4,\"図\n名\",x,FGD4.dat\r\n",
         {{"FGD4.dat", object}},
         {{4,
           {{"FIGRNAME", "図\r\n名"},
            {"SENTAKUSIGN", "1"},
            {"FIGRKUBN", "0"},
            {"FIGRFORM", ""},
            {"FIGRINFO", object.constData()},
            {"DELCOUNT", "-1"}}}}},
        {"FG",
         0x31000,
         "6,名,,FGD6.dat\r\n",
         {{"FGD6.dat", object}},
         {{6,
           {{"FIGRNAME", "名"},
            {"FIGRFORM", ""},
            {"FIGRINFO", object.constData()},
            {"DELCOUNT", "0"}}}}},
        // Calculation rows below 0x30000: the sheet letter gives the kind, which places the two
        // texts.
        {"CL",
         0x20200,
         "1,7,V,10,\"No.1\n2\",摘要,1,2.5,答,CLD1.txt,2212222\r\n2,7,U,20,名称,規格,0,1,,,\r\n"
         "3,7,O,30,測点,位置,3,,,,\r\n4,7,Q,40,a,b,,,,,\r\n",
         {{"CLD1.txt", memo}},
         {{1,
           {{"SUMLISTNO", "7"},
            {"CALCLISTKUBN", cvs.c_str()},
            {"CALCLISTORDER", "10"},
            {"CALCLISTEDAB", "0"},
            {"CALCLISTSOKUTEN", "No.1\r\n2"},
            {"CALCLISTTEKIYO", "摘要"},
            {"CALCLISTNAME", ""},
            {"CALCLISTICHI", ""},
            {"CALCLISTKOJO", "1"},
            {"CALCLISTNUM1", "2.5"},
            {"CALCLISTNUM2", "0"},
            {"CALCLISTANSWER", "答"},
            {"CALCLISTSANSIKI", "%blcalc\r\n%calc=1\r\n"},
            {"CALCLISTMARUME", ""},
            {"#1", "1"},
            {"#2", "1"},
            {"#3", "0"},
            {"#4", "1"},
            {"#5", "0"},
            {"#10", "1"},
            {"#15", "0"},
            {"#21", "1"},
            {"DELCOUNT", "-1"},
            {"RENKEICODE", "0"},
            {"SENTAKUSIGN", "1"},
            {"ZENKCALCLISTNUM1", "0"},
            {"TOTALFLAG", ""},
            {"ZENKVOLEXIST", "0"},
            {"KONKVOLEXIST", "0"}}},
          {2,
           {{"CALCLISTKUBN", cuu.c_str()},
            {"CALCLISTNAME", "名称"},
            {"CALCLISTKIKA", "規格"},
            {"CALCLISTSOKUTEN", ""},
            {"CALCLISTTEKIYO", ""},
            {"CALCLISTKOJO", "0"},
            {"#1", "0"},
            {"#10", "0"},
            {"#21", "1"}}},
          {3,
           {{"CALCLISTKUBN", cvf.c_str()},
            {"CALCLISTSOKUTEN", "測点"},
            {"CALCLISTICHI", "位置"},
            {"CALCLISTTEKIYO", ""},
            {"CALCLISTKOJO", "0"}}},
          {4, {{"CALCLISTKUBN", ""}, {"CALCLISTSOKUTEN", "a"}, {"CALCLISTTEKIYO", "b"}}}}},
        // Calculation rows from 0x30000: the kind code gets its last character from 0x32000 on.
        {"CL",
         0x31000,
         "5,7,10,2,CVS0,名称,\"No.1\nNo.2\",位置,規格,\"%cm\n\",\"摘\n要\",1,2.5,3.5,答,0101,CLD5."
         "txt\r\n",
         {{"CLD5.txt", memo}},
         {{5,
           {{"CALCLISTORDER", "10"},
            {"CALCLISTEDAB", "2"},
            {"CALCLISTKUBN", "CVS00"},
            {"CALCLISTNAME", "名称"},
            {"CALCLISTSOKUTEN", "No.1\r\nNo.2"},
            {"CALCLISTICHI", "位置"},
            {"CALCLISTKIKA", "規格"},
            {"CALCLISTMARUME", "%cm\r\n"},
            {"CALCLISTTEKIYO", "摘\r\n要"},
            {"CALCLISTKOJO", "1"},
            {"CALCLISTNUM1", "2.5"},
            {"CALCLISTNUM2", "3.5"},
            {"CALCLISTANSWER", "答"},
            {"#1", "0"},
            {"#2", "1"},
            {"#4", "1"},
            {"#21", "1"},
            {"CALCLISTSANSIKI", "%blcalc\r\n%calc=1\r\n"},
            {"DELCOUNT", "0"},
            {"SENTAKUSIGN", "1"},
            {"TOTALFLAG", ""}}}}},
        {"CL",
         0x32000,
         "5,7,10,2,CVS0,,,,,,,0,0,0,,1,\r\n",
         {},
         {{5, {{"CALCLISTKUBN", "CVS0"}, {"#1", "1"}, {"#21", "1"}, {"CALCLISTSANSIKI", ""}}}}},
        // Sheets below 0x30000: summary kinds for order 0; the side file only from 0x21000.
        {"SL",
         0x20F00,
         "1,3,V,0,集計,\"摘\n要\",1,12.5,22000001\r\n2,3,V,3,計算,,0,,\r\n",
         {},
         {{1,
           {{"CONNECTFLAG", "0"},
            {"TREENO", "3"},
            {"SUMLISTKUBN", sv0.c_str()},
            {"SUMLISTORDER", "0"},
            {"LISTNAME", "集計"},
            {"LISTSYBT", ""},
            {"SUMLISTTEKIYO", "摘\r\n要"},
            {"SUMLISTKOJO", "1"},
            {"SUMLISTSANSIKI", ""},
            {"SUMLISTNUM1", "12.5"},
            {"SUMLISTNUM2", "0"},
            {"SUMLISTNUM4", "0"},
            {"#1", "1"},
            {"#2", "1"},
            {"#3", "0"},
            {"#4", "0"},
            {"#9", "1"},
            {"SUMLISTMARUME", ""},
            {"DELCOUNT", "-1"},
            {"RENKEICODE", "0"},
            {"SENTAKUSIGN", "1"},
            {"ZENKSUMLISTNUM4", "0"}}},
          {2, {{"SUMLISTKUBN", cvs.c_str()}, {"SUMLISTKOJO", "0"}, {"#1", "0"}, {"#9", "0"}}}}},
        {"SL",
         0x21000,
         "1,3,V,0,集計,摘要,1,SLD1.txt,12.5,22000001\r\n",
         {{"SLD1.txt", memo}},
         {{1,
           {{"SUMLISTSANSIKI", "%blcalc\r\n%calc=1\r\n"}, {"SUMLISTNUM1", "12.5"}, {"#9", "1"}}}}},
        // Sheets from 0x30000: the type name and the third total from 0x31000.
        {"SL",
         0x30000,
         "4,1,3,2,SV0,名前,摘要,1,\"%sm\n\",1.5,2.5,0101,SLD4.txt\r\n",
         {{"SLD4.txt", memo}},
         {{4,
           {{"CONNECTFLAG", "1"},
            {"TREENO", "3"},
            {"SUMLISTORDER", "2"},
            {"SUMLISTKUBN", "SV00"},
            {"LISTNAME", "名前"},
            {"LISTSYBT", ""},
            {"SUMLISTTEKIYO", "摘要"},
            {"SUMLISTKOJO", "1"},
            {"SUMLISTMARUME", "%sm\r\n"},
            {"SUMLISTNUM1", "1.5"},
            {"SUMLISTNUM2", "2.5"},
            {"SUMLISTNUM3", "0"},
            {"#2", "1"},
            {"#4", "1"},
            {"SUMLISTSANSIKI", "%blcalc\r\n%calc=1\r\n"},
            {"DELCOUNT", "0"},
            {"SUMLISTNUM4", "0"},
            {"SENTAKUSIGN", "1"}}}}},
        {"SL",
         0x31000,
         "4,1,3,2,SV0,名前,種別,摘要,1,,1.5,2.5,3.5,0101,\r\n",
         {},
         {{4,
           {{"SUMLISTKUBN", "SV00"},
            {"LISTSYBT", "種別"},
            {"SUMLISTTEKIYO", "摘要"},
            {"SUMLISTNUM3", "3.5"},
            {"#2", "1"},
            {"SUMLISTSANSIKI", ""}}}}},
        {"SL",
         0x32000,
         "4,1,3,2,SV0,名前,種別,摘要,1,,1.5,2.5,3.5,0101,\r\n",
         {},
         {{4, {{"SUMLISTKUBN", "SV0"}}}}},
    };
    Work w(&Db(), QStringLiteral("0001"));
    for (const OldFileCase &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + QString::number(c.version, 16).toStdString());
        QTemporaryDir dir;
        const QString path =
            WriteOldFolder(dir.path() + QLatin1Char('/'), c.code, c.version, c.csv, c.sideFiles);
        TMyTbl &t = TableOf(w, c.code);
        if (!t.FindKey({999}))
            AddFiller(t); // an import replaces it, a failed one keeps it
        ImportOld(w, c.code, c.version, path);
        EXPECT_EQ(t.RecordCount(), int(std::count(c.csv, c.csv + std::strlen(c.csv), '\r')));
        for (const OldRowCheck &r : c.rows) {
            ASSERT_TRUE(t.FindKey({r.key})) << r.key;
            for (const auto &[name, value] : r.fields)
                EXPECT_EQ(FieldOrFlag(t, name), QString::fromUtf8(value)) << r.key << " " << name;
        }
    }
}

TEST_P(TableFileTest, OldCsvRowsRefuseBadSideFileNamesAndKeepTheTable)
{
    const struct
    {
        const char *code;
        quint32 version;
        const char *csv;
        const char *message;
    } cases[] = {
        {"EX", 0x30000, "1,1,../x,\r\n", "Excelフォルダテーブルのインポートエラー"},
        {"EX", 0x30000, "1,1,,/etc/hostname\r\n", "Excelフォルダテーブルのインポートエラー"},
        {"FG", 0x20400, "1,名,,../x\r\n", "図形テーブルのインポートエラー"},
        {"FG", 0x30000, "1,名,,missing.dat\r\n", "図形テーブルのインポートエラー"},
        {"CL", 0x20400, "1,1,V,1,,,,,,../x,\r\n", "計算書テーブルのインポートエラー"},
        {"CL", 0x31000, "1,1,1,0,CVS0,,,,,,,,,,,,/etc/hostname\r\n",
         "計算書テーブルのインポートエラー"},
        {"SL", 0x21000, "1,1,V,1,,,,..\\x,,\r\n", "集計表テーブルのインポートエラー"},
        {"SL", 0x31000, "1,0,1,1,SV0,,,,,,,,,,../EXT/../x\r\n", "集計表テーブルのインポートエラー"},
    };
    Work w(&Db(), QStringLiteral("0001"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.csv);
        QTemporaryDir dir;
        const QString d = dir.path() + QStringLiteral("/d/");
        QDir().mkpath(d);
        QFile secret(dir.path() + QStringLiteral("/x")); // what a crafted name would reach
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        secret.close();
        const QString path = WriteOldFolder(d, c.code, c.version, c.csv, {{"x", "inside"}});
        TMyTbl &t = TableOf(w, c.code);
        if (!t.FindKey({999}))
            AddFiller(t); // an import replaces it, a failed one keeps it
        const auto before = LiveRows(t);
        try {
            ImportOld(w, c.code, c.version, path);
            ADD_FAILURE() << "no error";
        } catch (const ETableImportError &e) {
            EXPECT_EQ(e.TableName + QStringLiteral("テーブルのインポートエラー"),
                      QString::fromUtf8(c.message));
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.message)));
        }
        EXPECT_EQ(LiveRows(t), before);
    }
}

// Texts with line breaks, quotes, commas, blanks and tabs come back unchanged from both forms
// of table file, in every kind of column that carries them inline.
TEST_P(TableFileTest, AnyTextSurvivesBothFormsOfTableFile)
{
    const QString texts[] = {
        QStringLiteral("二行\r\n目"),     QStringLiteral("\"引用\", カンマ"),
        QStringLiteral("  前後の空白  "), QStringLiteral("タブ\tあり"),
        QStringLiteral("\r\n"),           QStringLiteral("末尾\r\n"),
        QStringLiteral("単独の\rCR"),     QStringLiteral("\"\r\n\",\"\r\n"),
    };
    Work source(&Db(), QStringLiteral("0001"));
    int no = 0;
    for (const QString &text : texts) {
        ++no;
        AddRow(source.cl, {{"CALCLISTNO", no},
                           {"SUMLISTNO", 1},
                           {"CALCLISTORDER", no},
                           {"RENKEICODE", 0},
                           {"SENTAKUSIGN", 1},
                           {"DELCOUNT", 0},
                           {"CALCLISTKUBN", "C0000"},
                           {"CALCLISTNAME", text},
                           {"CALCLISTKIKA", text},
                           {"CALCLISTSOKUTEN", text},
                           {"CALCLISTTEKIYO", text}});
        AddRow(source.fc, {{"FACTORNO", no},
                           {"CALCLISTNO", 1},
                           {"FACTORLEVEL", 1},
                           {"PARENTNO", 0},
                           {"FACTORORDER", no},
                           {"RENKEICODE", 0},
                           {"SENTAKUSIGN", 1},
                           {"DELCOUNT", 0},
                           {"FACTORCODE", "F"},
                           {"FACTORNAME", text},
                           {"MSYOTANI", text}});
        AddRow(source.tr, {{"TREENO", no},
                           {"TREELEVEL", 1},
                           {"PARENTNO", 0},
                           {"TREEORDER", no},
                           {"RENKEICODE", 0},
                           {"SENTAKUSIGN", 1},
                           {"HONFUTAIKUBN", 1},
                           {"DELCOUNT", 0},
                           {"MSYOCODE", "M"},
                           {"MSYONAME", text},
                           {"MSYOKIKA", text},
                           {"TEKIYO", text}});
    }
    AddRow(source.at, {{"KOJICODE", "K0001"},
                       {"RENKEIKUBN", 1},
                       {"GYOMUKUBN", 1},
                       {"SYSTEMKUBN", 1},
                       {"KOJINAME", texts[0]},
                       {"KOJITISAKI", texts[7]},
                       {"KOJITEKIYO", texts[6]},
                       {"DELCOUNT", 0}});
    for (const TDBVerList &v : {kXml, kCsv}) {
        SCOPED_TRACE(v.Number);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        source.ExportAll(v, folder);
        CreateWorkSchema(Db(), QStringLiteral("0002"));
        Work target(&Db(), QStringLiteral("0002"));
        target.ImportAll(v, folder);
        for (auto [a, b] : {std::pair<TMyTbl *, TMyTbl *>{&source.cl, &target.cl},
                            {&source.fc, &target.fc},
                            {&source.tr, &target.tr},
                            {&source.at, &target.at}}) {
            const QString name = a->TableName().section(QLatin1Char('.'), -1);
            SCOPED_TRACE(name.toStdString());
            const std::set<QString> omit =
                v.Number == kXml.Number ? std::set<QString>{} : CsvOmits(name);
            EXPECT_EQ(LiveRows(*b, omit), LiveRows(*a, omit));
        }
    }
}

// The rows written in one walk from the engine's values are the bytes of the cursor's walk:
// deleted rows left out, texts escaped or referenced, empty and unset fields, whole numbers at
// their limits, reals, the Boolean-coded field, within a range of the key.
TEST_P(TableFileTest, TableFileRowsWrittenInOneWalkAreTheCursorsBytes)
{
    Work w(&Db(), QStringLiteral("0001"));
    const QString texts[] = {
        QStringLiteral("掘削<工>&\"1\"\r\n二行目\t〜−①髙😀"),
        QString(),
        QStringLiteral("丂 ㈱ ﾊﾝｶｸ ~\\"),
        QStringLiteral(" ]]> &amp; 'x' \r単独"),
    };
    const double reals[] = {0, -0.5, 1234567.125, 1e18, -2.5e-9, 123456789012.34567};
    for (int no = 1; no <= 24; ++no) {
        const QString text = texts[no % 4];
        Values v = {{"CALCLISTNO", no},
                    {"SUMLISTNO", no % 3},
                    {"CALCLISTORDER", no % 2 ? 2147483647 : -2147483647 - 1},
                    {"RENKEICODE", 0},
                    {"DELCOUNT", no % 5 == 0 ? 1 : 0},
                    {"SENTAKUSIGN", no % 2 ? 32767 : -32768},
                    {"CALCLISTKOJO", no % 3 == 1 ? 7 : 0},
                    {"CALCLISTNUM1", reals[no % 6]},
                    {"CALCLISTNUM2", -reals[(no + 1) % 6]},
                    {"CALCLISTSANSIKI", QString(text + text)}};
        if (no % 4 != 1) // the rest stay unset
            for (const char *field : {"CALCLISTNAME", "CALCLISTKIKA", "CALCLISTTEKIYO"})
                v.emplace_back(field, text.left(20));
        AddRow(w.cl, v);
    }
    // What the cursor gives, field by field.
    const auto walked = [&](TMyTbl &t) {
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        TXMLRowWriter writer(&out);
        QStringList names;
        std::vector<int> fields;
        for (int i = 0; i < t.FieldCount(); ++i)
            if (tablefile::IsExportedField(t, i)) {
                fields.push_back(i);
                names << t.Fields()[size_t(i)].Name;
            }
        const int delCount = t.IndexOfField(QStringLiteral("DELCOUNT"));
        for (t.First(); !t.Eof(); t.Next()) {
            if (tablefile::IsDeletedRow(t, delCount))
                continue;
            QStringList values;
            for (int i : fields)
                values << (t.Fields()[size_t(i)].Name == QLatin1String("CALCLISTKOJO")
                               ? QString::number(t.GetInteger(i) != 0 ? 1 : 0)
                               : tablefile::FieldText(t, i));
            writer.WriteTextElements(QStringLiteral("DATA"), names, values);
        }
        writer.Finish();
        return bytes;
    };
    const auto exported = [&](TMyTbl &t) {
        const QString path = Folder() + QStringLiteral("CLW.XML");
        {
            TCp932Report quiet; // the characters CP932 lacks are referenced, not replaced
            tablefile::ExportXmlRows(t, true, path);
            EXPECT_TRUE(quiet.Characters().isEmpty());
        }
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray all = exported(w.cl);
    EXPECT_EQ(all, walked(w.cl));
    EXPECT_TRUE(all.contains("&#128512;")) << all.constData();
    EXPECT_TRUE(all.contains("<CALCLISTNAME></CALCLISTNAME>"));
    EXPECT_EQ(all.count("<DATA>"), 24 - 4);
    w.cl.SelectIndex(1); // SUMLISTNO, CALCLISTORDER: ties go in the order of the rows
    w.cl.SetRange({2}, {2});
    const QByteArray range = exported(w.cl);
    EXPECT_EQ(range, walked(w.cl));
    EXPECT_EQ(range.count("<DATA>"), 6);
}

// Imports one table of the work from the folder by its code.
void ImportByCode(Work &w, const std::string &c, const TDBVerList &v, const QString &folder)
{
    QString f;
    if (c == "AT") {
        w.at.ClearBuffers();
        ImportATW(w.at, nullptr, v, f, QString(), folder);
    } else if (c == "TR") {
        ImportTRW(w.tr, nullptr, v, folder, f);
    } else if (c == "CL") {
        ImportCLW(w.cl, nullptr, v, folder, f);
    } else if (c == "TL") {
        ImportTLW(w.tl, nullptr, v, folder, f);
    } else if (c == "YL") {
        ImportYLW(w.yl, nullptr, v, folder, f);
    } else if (c == "KR") {
        ImportKRW(w.kr, nullptr, v, folder, f);
    } else if (c == "FC") {
        ImportFCW(w.fc, nullptr, v, folder, f);
    } else {
        ImportLIW(w.li, nullptr, v, folder, f);
    }
}

TMyTbl &TableByCode(Work &w, const std::string &c)
{
    const std::map<std::string, TMyTbl *> tables = {{"AT", &w.at}, {"TR", &w.tr}, {"CL", &w.cl},
                                                    {"TL", &w.tl}, {"YL", &w.yl}, {"KR", &w.kr},
                                                    {"FC", &w.fc}, {"LI", &w.li}};
    return *tables.at(c);
}

TEST_P(TableFileTest, FilesThatCannotBeTableFilesAreRefusedNamingTheFile)
{
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
    const struct
    {
        const char *code;
        bool xml;
        const char *file;
        QByteArray bytes;
        const char *cause;
    } cases[] = {
        {"CL", true, "CLW.XML", decl + "<OTHER><DATA/></OTHER>", "「ROOT」ではなく「OTHER」"},
        {"KR", true, "KRW.XML", decl + "<OTHER/>", "「ROOT」ではなく「OTHER」"},
        {"TR", true, "TRW.XML", decl + "<ROOT><ROW/></ROOT>", "「DATA」以外の要素「ROW」"},
        {"YL", true, "YLW.XML", "", "ファイルが空です。"},
        {"TL", true, "TLW.XML",
         decl + "<ROOT><DATA><TANSLISTNO>1</TANSLISTNO></DATA><DATA><TANSLISTNO>2</TANS",
         "ファイルが途中で終わっています。"},
        {"FC", true, "FCW.XML", decl + "<ROOT><DATA><FACTORNO>1</FACTORNO></DATA><DATA>",
         "ファイルが途中で終わっています。"},
        {"LI", false, "LIW.CSV", "A0000,,,\r\nB0000,", "ファイルが途中で終わっています"},
        {"TR", false, "TRW.CSV", "1,0,0,1,0,1", "ファイルが途中で終わっています"},
        {"AT", true, "ATW.XML", decl + "<ROOT/>", "「DATA」）がありません"},
        {"AT", false, "ATW.CSV", "", "レコードがありません"},
        {"KR", true, "KRW.XML", decl + "<ROOT><DATA><RENKEINO>x</DATA></ROOT>", "XMLの書式に誤り"},
    };
    Work w(&Db(), QStringLiteral("0001"));
    for (TMyTbl *t : w.All())
        if (t != &w.at)
            AddFiller(*t);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QFile::remove(Folder() + QString::fromLatin1(c.file));
        Write(QString::fromLatin1(c.file), c.bytes);
        TMyTbl &t = TableByCode(w, c.code);
        const auto before = LiveRows(t);
        try {
            ImportByCode(w, c.code, c.xml ? kXml : kCsv, Folder());
            ADD_FAILURE() << "no error";
        } catch (const ETableImportError &e) {
            EXPECT_EQ(e.FileName, Folder() + QString::fromLatin1(c.file));
            EXPECT_TRUE(e.Cause.contains(QString::fromUtf8(c.cause))) << e.what();
            EXPECT_TRUE(e.Message().contains(e.FileName)) << e.what();
            EXPECT_TRUE(
                e.Message().startsWith(e.TableName + QStringLiteral("テーブルのインポートエラー")));
        }
        if (t.TableName().contains(QLatin1String("ATTRIBUTEDAT")) == false) {
            EXPECT_EQ(LiveRows(t), before);
        }
    }
    // What the writer writes for a table without rows stays a table file: it empties the table.
    Write(QStringLiteral("CLW.XML"), decl + "<ROOT/>\r\n");
    ImportByCode(w, "CL", kXml, Folder());
    EXPECT_EQ(w.cl.RecordCount(), 0);
    Write(QStringLiteral("LIW.CSV"), QByteArray());
    ImportByCode(w, "LI", kCsv, Folder());
    EXPECT_EQ(w.li.RecordCount(), 0);
    // A file that leaves the writer's form after its first row still gives each row once.
    Write(QStringLiteral("TLW.XML"), decl + "<ROOT><DATA><TANSLISTNO>7</TANSLISTNO></DATA><!-- -->"
                                            "<DATA><TANSLISTNO>8</TANSLISTNO></DATA></ROOT>");
    ImportByCode(w, "TL", kXml, Folder());
    std::vector<int> numbers;
    for (w.tl.First(); !w.tl.Eof(); w.tl.Next())
        numbers.push_back(w.tl.GetInteger(w.tl.IndexOfField(QStringLiteral("TANSLISTNO"))));
    EXPECT_EQ(numbers, (std::vector<int>{7, 8}));
}

TEST_P(TableFileTest, TableFilesAndSideFilesReachedThroughLinksStayInTheFolder)
{
    Work w(&Db(), QStringLiteral("0001"));
    AddRow(w.kr, {{"RECORDID", "A"}, {"RENKEINO", 1}, {"DATAHOZON", "keep"}});
    const auto before = LiveRows(w.kr);
    QTemporaryDir outside;
    QFile secret(outside.filePath(QStringLiteral("KRD1.txt")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    QFile outsideCsv(outside.filePath(QStringLiteral("KRW.CSV")));
    ASSERT_TRUE(outsideCsv.open(QIODevice::WriteOnly));
    outsideCsv.write("B,1,\r\n");
    outsideCsv.close();
    QString f;
    const QString d = Folder() + QStringLiteral("links/");
    const QString ext = d + QStringLiteral("EXT");
    // The side-file folder is a link to another folder.
    QDir().mkpath(d);
    Write(QStringLiteral("links/KRW.CSV"), "A,1,KRD1.txt\r\n");
    ASSERT_TRUE(QFile::link(outside.path(), ext));
    EXPECT_THROW(ImportKRW(w.kr, nullptr, kCsv, d, f), ETableImportError);
    EXPECT_EQ(LiveRows(w.kr), before);
    // A side file that is a link out of the folder.
    QFile::remove(ext);
    QDir().mkpath(ext);
    ASSERT_TRUE(QFile::link(secret.fileName(), ext + QStringLiteral("/KRD1.txt")));
    EXPECT_THROW(ImportKRW(w.kr, nullptr, kCsv, d, f), ETableImportError);
    EXPECT_EQ(LiveRows(w.kr), before);
    // The table file itself is a link out of the folder.
    QFile::remove(d + QStringLiteral("KRW.CSV"));
    ASSERT_TRUE(QFile::link(outsideCsv.fileName(), d + QStringLiteral("KRW.CSV")));
    EXPECT_THROW(ImportKRW(w.kr, nullptr, kCsv, d, f), ETableImportError);
    EXPECT_EQ(LiveRows(w.kr), before);
    // Links that stay inside the folder are read.
    QFile::remove(d + QStringLiteral("KRW.CSV"));
    QFile::remove(ext + QStringLiteral("/KRD1.txt"));
    Write(QStringLiteral("links/inside.txt"), "inside");
    Write(QStringLiteral("links/rows.csv"), "A,1,KRD1.txt\r\n");
    ASSERT_TRUE(QFile::link(d + QStringLiteral("inside.txt"), ext + QStringLiteral("/KRD1.txt")));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("rows.csv"), d + QStringLiteral("KRW.CSV")));
    ImportKRW(w.kr, nullptr, kCsv, d, f);
    w.kr.First();
    EXPECT_EQ(w.kr.GetString(w.kr.IndexOfField(QStringLiteral("DATAHOZON"))),
              QStringLiteral("inside\r\n"));
}

// A row whose key an earlier row of the file took is refused with the file, whether it is met
// among rows stored many at a time or after them, and the table keeps every row it had.
TEST_P(TableFileTest, ARowWithATakenKeyRefusesTheFileAndKeepsTheTable)
{
    Work w(&Db(), QStringLiteral("0001"));
    AddRow(w.tl, {{"TANSLISTNO", 900},
                  {"TANSLISTLEVEL", 1},
                  {"PARENTNO", 0},
                  {"TANSLISTORDER", 0},
                  {"SUMLISTNO", 0},
                  {"RENKEICODE", 0},
                  {"DELCOUNT", 0}});
    const auto before = LiveRows(w.tl);
    for (const int taken : {20, 50, 70}) {
        SCOPED_TRACE(taken);
        QByteArray rows = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<ROOT>";
        for (int i = 1; i <= 70; ++i)
            rows += "<DATA><TANSLISTNO>" + QByteArray::number(i == taken ? 3 : i) +
                    "</TANSLISTNO><TANSLISTLEVEL>1</TANSLISTLEVEL><TANSLISTNAME>" +
                    Cp932Encode(QStringLiteral("掘削%1").arg(i)) + "</TANSLISTNAME></DATA>\r\n";
        const QString path = Write(QStringLiteral("TLW.XML"), rows + "</ROOT>\r\n");
        QString f;
        try {
            ImportTLW(w.tl, nullptr, kXml, Folder(), f);
            ADD_FAILURE() << "imported";
        } catch (const ETableImportError &e) {
            EXPECT_EQ(e.TableName, QStringLiteral("単位数量"));
            EXPECT_EQ(QFileInfo(e.FileName).fileName(), QStringLiteral("TLW.XML"));
            EXPECT_TRUE(e.Cause.startsWith(QStringLiteral("キーが重複しています。"))) << e.what();
        }
        EXPECT_EQ(LiveRows(w.tl), before);
    }
}

TEST_P(TableFileTest, NumbersReadBackAsWrittenAndValuesOutOfRangeAreRefused)
{
    Work w(&Db(), QStringLiteral("0001"));
    const int num1 = w.tl.IndexOfField(QStringLiteral("TANSLISTNUM1"));
    const int key = w.tl.IndexOfField(QStringLiteral("TANSLISTNO"));
    const int level = w.tl.IndexOfField(QStringLiteral("TANSLISTLEVEL"));
    // What the writer writes comes back exactly, in both forms.
    const struct
    {
        qint32 key;
        qint16 level;
        double value;
    } rows[] = {
        {2147483647, 32767, 1e18}, {1, -32768, -1.5e20}, {7, 0, 123456789.125}, {8, 1, 1e300}};
    for (const auto &r : rows)
        AddRow(w.tl, {{"TANSLISTNO", r.key},
                      {"TANSLISTLEVEL", r.level},
                      {"PARENTNO", 0},
                      {"TANSLISTORDER", 0},
                      {"SUMLISTNO", 0},
                      {"RENKEICODE", 0},
                      {"DELCOUNT", 0},
                      {"TANSLISTNUM1", r.value}});
    for (const TDBVerList &v : {kXml, kCsv}) {
        SCOPED_TRACE(v.Number);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        QString f;
        ExportTLW(w.tl, nullptr, v, false, folder, f);
        if (v.Number == kXml.Number) {
            EXPECT_TRUE(LoadTextFile(folder + f).contains(QLatin1String("<TANSLISTNUM1>1E18<")));
        }
        ImportTLW(w.tl, nullptr, v, folder, f);
        EXPECT_EQ(w.tl.RecordCount(), 4);
        for (const auto &r : rows) {
            ASSERT_TRUE(w.tl.FindKey({r.key})) << r.key;
            EXPECT_EQ(w.tl.GetSmallint(level), r.level);
            EXPECT_EQ(double(w.tl.GetFloat(num1)), r.value);
        }
    }
    // Values the fields cannot hold are refused with the field named; lenient texts stay so.
    const struct
    {
        const char *key, *level, *num;
        const char *refused; // the field named, or none
    } cases[] = {
        {"2147483648", "1", "0", "TANSLISTNO"},  {"1", "70000", "0", "TANSLISTLEVEL"},
        {"1", "1", "1e999", "TANSLISTNUM1"},     {"1", "1", "-1e309", "TANSLISTNUM1"},
        {"-2147483649", "1", "0", "TANSLISTNO"}, {"12abc", "1E3", "2.5E-3", nullptr},
    };
    const auto before = LiveRows(w.tl);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        QByteArray num = c.num;
        if (std::string_view(c.num) == "1e999")
            num = "1" + QByteArray(320, '0'); // a 321-digit number
        Write(QStringLiteral("TLW.XML"),
              QByteArray("<?xml version=\"1.0\"?><ROOT><DATA><TANSLISTNO>") + c.key +
                  "</TANSLISTNO><TANSLISTLEVEL>" + c.level + "</TANSLISTLEVEL><TANSLISTNUM1>" +
                  num + "</TANSLISTNUM1></DATA></ROOT>");
        QString f;
        if (!c.refused) {
            ImportTLW(w.tl, nullptr, kXml, Folder(), f);
            w.tl.First();
            EXPECT_EQ(w.tl.GetInteger(key), 12);
            EXPECT_EQ(w.tl.GetSmallint(level), 1000);
            EXPECT_EQ(double(w.tl.GetFloat(num1)), 2.5e-3);
            continue;
        }
        try {
            ImportTLW(w.tl, nullptr, kXml, Folder(), f);
            ADD_FAILURE() << "no error";
        } catch (const ETableImportError &e) {
            EXPECT_TRUE(e.Cause.contains(QString::fromLatin1(c.refused))) << e.what();
            EXPECT_TRUE(e.Cause.contains(QStringLiteral("範囲を超えています"))) << e.what();
        }
        EXPECT_EQ(LiveRows(w.tl), before);
    }
    // The same in a CSV cell and in an attribute record.
    Write(QStringLiteral("FCW.CSV"), "1,1,70000,0,1,0,1,F,N,m,\r\n");
    QString f;
    EXPECT_THROW(ImportFCW(w.fc, nullptr, kCsv, Folder(), f), ETableImportError);
    Write(QStringLiteral("ATW.XML"),
          "<?xml version=\"1.0\"?><ROOT><DATA><KOJICODE>K</KOJICODE><KOJIVOLUME>3000000000"
          "</KOJIVOLUME></DATA></ROOT>");
    EXPECT_THROW(ImportATW(w.at, nullptr, kXml, f, QString(), Folder()), ETableImportError);
}

// Fields are taken by name wherever they stand in a row: in the table's order, in another
// order, twice (the first counts) or not at all (left empty).
TEST_P(TableFileTest, XmlFieldsAreFoundByNameInAnyOrder)
{
    Work w(&Db(), QStringLiteral("0001"));
    const int key = w.tl.IndexOfField(QStringLiteral("TANSLISTNO"));
    const int level = w.tl.IndexOfField(QStringLiteral("TANSLISTLEVEL"));
    const int name = w.tl.IndexOfField(QStringLiteral("TANSLISTNAME"));
    const int remark = w.tl.IndexOfField(QStringLiteral("TANSLISTTEKIYO"));
    const struct
    {
        const char *fields;
        int level;
        const char *name, *remark;
    } rows[] = {
        {"<TANSLISTNO>1</TANSLISTNO><TANSLISTLEVEL>2</TANSLISTLEVEL><TANSLISTNAME>a</TANSLISTNAME>"
         "<TANSLISTTEKIYO>b</TANSLISTTEKIYO>",
         2, "a", "b"},
        {"<TANSLISTTEKIYO>d</TANSLISTTEKIYO><TANSLISTNAME>c</TANSLISTNAME><TANSLISTLEVEL>3"
         "</TANSLISTLEVEL><TANSLISTNO>2</TANSLISTNO>",
         3, "c", "d"},
        {"<TANSLISTNO>3</TANSLISTNO><TANSLISTNAME>e</TANSLISTNAME><TANSLISTNAME>f</TANSLISTNAME>"
         "<TANSLISTLEVEL>4</TANSLISTLEVEL>",
         4, "e", ""},
        {"<TANSLISTNO>4</TANSLISTNO><TANSLISTLEVEL>5</TANSLISTLEVEL><TANSLISTLEVEL>6"
         "</TANSLISTLEVEL><TANSLISTTEKIYO>g\nh</TANSLISTTEKIYO>",
         5, "", "g\r\nh"},
        {"<TANSLISTNAME>i</TANSLISTNAME><TANSLISTNO>5</TANSLISTNO><TANSLISTTEKIYO>j"
         "</TANSLISTTEKIYO><TANSLISTLEVEL>7</TANSLISTLEVEL>",
         7, "i", "j"},
    };
    // Between the fields: nothing, white space (both for the fast reader), a comment (for the
    // general reader), a comment in the last row only (the general reader takes over there).
    for (const auto &[between, lastOnly] : {std::pair<QByteArray, bool>{"", false},
                                            {"\r\n  ", false},
                                            {"<!-- c -->", false},
                                            {"<!-- c -->", true}}) {
        SCOPED_TRACE(between.toStdString() + (lastOnly ? " last" : ""));
        QByteArray file = "<?xml version=\"1.0\"?><ROOT>";
        for (const auto &r : rows)
            file += "<DATA>" +
                    (lastOnly && &r != &rows[std::size(rows) - 1]
                         ? QByteArray(r.fields)
                         : QByteArray(r.fields).replace("><", QByteArray(">" + between + "<"))) +
                    "</DATA>";
        Write(QStringLiteral("TLW.XML"), file + "</ROOT>");
        QString f;
        ImportTLW(w.tl, nullptr, kXml, Folder(), f);
        EXPECT_EQ(w.tl.RecordCount(), int(std::size(rows)));
        for (size_t i = 0; i < std::size(rows); ++i) {
            ASSERT_TRUE(w.tl.FindKey({int(i + 1)})) << i;
            EXPECT_EQ(w.tl.GetInteger(key), int(i + 1));
            EXPECT_EQ(w.tl.GetSmallint(level), rows[i].level) << i;
            EXPECT_EQ(w.tl.GetString(name), QString::fromLatin1(rows[i].name)) << i;
            EXPECT_EQ(w.tl.GetString(remark), QString::fromLatin1(rows[i].remark)) << i;
        }
    }
}

// A key holding a character CP932 lacks: the CSV form, which could only write another key,
// refuses the table before writing anything and names table, field and character; the XML form
// keeps the key exactly. A deleted row's key is not exported and so does not count.
TEST_P(TableFileTest, KeysCsvCannotHoldAreRefusedAndXmlKeepsThem)
{
    const QString odd = QString::fromUtf8("帳\U00020BB7");
    struct Case
    {
        std::string code;
        Values row;
        const char *table;
        const char *field;
    } cases[] = {
        {"LI", {{"LISTKUBN", odd}, {"DELCOUNT", 0}}, "帳票", "LISTKUBN"},
        {"AT", {{"KOJICODE", odd}, {"KOJINAME", "x"}}, "条件", "KOJICODE"},
        {"TR",
         {{"TREENO", 1},
          {"TREELEVEL", 1},
          {"PARENTNO", 0},
          {"TREEORDER", 1},
          {"RENKEICODE", 0},
          {"DELCOUNT", 0},
          {"MSYOCODE", odd}},
         "ツリー",
         "MSYOCODE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Work w(&Db(), QStringLiteral("0001"));
        TMyTbl &t = TableByCode(w, c.code);
        Db().Run(QStringLiteral("DELETE FROM ") + t.TableName());
        AddRow(t, c.row);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        QString f;
        auto exportTo = [&](const TDBVerList &v) {
            if (c.code == "LI")
                ExportLIW(w.li, nullptr, v, folder, f);
            else if (c.code == "AT")
                ExportATW(w.at, nullptr, v, f, folder);
            else
                ExportTRW(w.tr, nullptr, v, f, false, folder);
        };
        try {
            exportTo(kCsv);
            ADD_FAILURE() << "exported";
        } catch (const EZQError &e) {
            const QString m = e.Message();
            for (const QString &part : {QString::fromUtf8(c.table), QString::fromUtf8(c.field),
                                        QString::fromUtf8("\U00020BB7")})
                EXPECT_TRUE(m.contains(part)) << m.toStdString();
        }
        EXPECT_TRUE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

        const std::vector<QStringList> before = LiveRows(t);
        exportTo(kXml);
        ImportByCode(w, c.code, kXml, folder);
        if (c.code == "AT") { // the attribute import fills the buffers only
            Db().Run(QStringLiteral("DELETE FROM ") + t.TableName());
            t.Append();
            t.WriteRecord();
            t.Post();
        }
        EXPECT_EQ(LiveRows(t), before);
    }
    // The same key on a deleted row leaves the CSV export free.
    Work w(&Db(), QStringLiteral("0001"));
    Db().Run(QStringLiteral("DELETE FROM ") + w.li.TableName());
    AddRow(w.li, {{"LISTKUBN", odd}, {"DELCOUNT", 3}});
    AddRow(w.li, {{"LISTKUBN", "L1"}, {"DELCOUNT", 0}});
    QString f;
    ExportLIW(w.li, nullptr, kCsv, Folder(), f);
    ImportLIW(w.li, nullptr, kCsv, Folder(), f);
    EXPECT_EQ(w.li.RecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Db, TableFileTest, ::testing::ValuesIn(zqtest::DbBackends()),
                         zqtest::DbBackendName);

} // namespace
