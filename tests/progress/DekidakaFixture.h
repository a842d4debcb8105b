/*
 * Builds a small design in the work tables, opens it in a progress-quantity table without a
 * window, and reads back both what the rows show and what the database stored. A test fills the
 * design first and then calls LoadProgress, since rows come from what is there at load time.
 * Comparing the sheet's rows with the Stored helpers tells a shown value from a saved one.
 */
#pragma once
// The progress-quantity table on a small design: one 細別 with a 代価表 of three 内訳 rows.
#include "SethubiFixture.h"
#include "ZqTest.h"
#include "database/DesignTables.h"
#include "progress/DekidakaSheet.h"

namespace zqtest {

using namespace zq;
using namespace zq::progress;
using namespace Qt::StringLiterals;

class DekidakaSheetTest : public SethubiSheetTest
{
protected:
    std::unique_ptr<TDekidakaSheet> LoadProgress(bool showCode = false)
    {
        auto sheet = std::make_unique<TDekidakaSheet>(db, main, showCode);
        sheet->DesignTree = &main;
        sheet->LoadData();
        return sheet;
    }
    // One line per row as level:name contract progress, so a row without a progress quantity ends
    // in a space.
    static QStringList RowTexts(const TDekidakaSheet &s)
    {
        QStringList out;
        for (const TDekidakaRow &r : s.Rows())
            out << u"%1:%2 %3 %4"_s.arg(r.Obj->Level)
                       .arg(r.Obj->Name, r.Obj->KeiyakuText, r.Obj->DekiText);
        return out;
    }
    static int RowNamed(const TDekidakaSheet &s, const QString &name)
    {
        for (size_t i = 0; i < s.Rows().size(); ++i)
            if (s.Rows()[i].Obj->Name == name)
                return int(i);
        // Fails the test but still returns row 0, so the caller's indexing goes on with the wrong
        // row.
        ADD_FAILURE() << name.toStdString();
        return 0;
    }
    // A design of one 細別 in a 種別 with a 代価表 of three 内訳 rows.
    void SmallDesign()
    {
        TVstNode *l3 = Node(Node(Node(root, 2, 1, u"改良"_s), 3, 2, u"土工"_s), 4, 3, u"掘削工"_s);
        item = Node(l3, 5, 4, u"掘削"_s, 1234.5678);
        TLsObj &p = Sheet(item, skPriceBreakdown);
        const QString unit = Memo({{u"%blcalc/%unt"_s, u"kg"_s}, {u"%blcalc/%zcd"_s, u"Z1"_s}});
        MaterialRow(p, {1, 0, QString(), QString()});
        MaterialRow(p, {2, 6, u"鉄筋"_s, unit, u"12.3456"_s, 12.3456});
        // With no answer text the 99 is not shown; the contract quantity becomes the 40.25 typed
        // in below.
        MaterialRow(p, {3, 6, u"型枠"_s,
                        Memo({{u"%blcalc/%unt"_s, u"m2"_s}, {u"%blcalc/%inp_plannum"_s, u"1"_s}}),
                        QString(), 99});
        // The extra fields show that entering 1 rewrites only the first, giving 1,keep,this.
        MaterialRow(p, {4, 6, u"雑品"_s,
                        Memo({{u"%blcalc/%unt"_s, u"式"_s},
                              {u"%blsekisan/%deki_val"_s, u"0.5,keep,this"_s}}),
                        u"2"_s, 2});
        EditRow<TTblTLW>(3, [](TTblTLW &t) { t.SetFloat(tlwTANSPLANNUM, 40.25); });
    }
    QString StoredMemo(qint32 no)
    {
        return Stored(WorkTable<TTblTLW>(db), no, {tlwTANSLISTSANSIKI}).value(0);
    }
    QString StoredDeki(qint32 no)
    {
        TXMLTag doc;
        doc.SetTagText(StoredMemo(no));
        TXMLNode *b = doc.FindNode(doc.FindRoot(), {u"%blsekisan"_s});
        // The marker tells a missing block from a progress quantity stored as blank.
        return b ? doc.ReadString(b, u"%deki_val"_s) : u"<none>"_s;
    }
    // The stored total progress quantity: field 0 of that line.
    QString StoredDekiField(qint32 no)
    {
        TCSVList csv;
        csv.SetCSVText(StoredDeki(no));
        return csv.ReadString(0, QString());
    }
    // Null until SmallDesign has run.
    TVstNode *item = nullptr;
};

} // namespace zqtest
