/*
 * Stores a five-level work tree and, for each of two sheets on its lowest node, a root row, a
 * composite and the composite's two children. Flags and Memo build the two text columns of an item
 * row, and Unit passes them on to AddCalPRow. Open then fills the member ls and hands it to
 * ShowCalP, so the window reads what SetUp stored. The window is given ls by reference, so a
 * second Open rewrites the record the first window was set up with.
 */
#pragma once
// A design with one 代価表 and one 単位数量計算書 on the same node, written to the work tables of
// both databases, and the unit-price sheet window opened on either as a user would.
#include "../../../mainwindow/TreeWorkFixture.h"
#include "CalPWindow.h"

#include "controls/VstNodes.h"
#include "costcalc/unitprice/ui/FrmCalP.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "foundation/SheetKinds.h"
#include "sheetgrid/Book.h"
#include "sheetgrid/Sheet.h"

#include <QTest>
#include <gtest/gtest.h>

namespace zqtest {

using namespace zq;
using namespace zq::unitprice;
using namespace Qt::StringLiterals;

constexpr qint32 kPriceSheetNo = 50;
constexpr qint32 kUnitSheetNo = 51;

// Flags of a TANSLISTDAT row: kind of row ZairDist at flag 24.
inline QString Flags(int zairDist)
{
    // Positions count from 0, so the kind is the second character from the end. It has to be a
    // single digit, as it is added to the character 0.
    QString flags = QString(26, u'0');
    flags[24] = QChar(u'0' + zairDist);
    return flags;
}

// The memo of an item: its code and unit, and a unit-price block with quantity, price and amount.
inline QString Memo(const char *code, const char *unit, double quantity = 0, double price = 0)
{
    TXMLTag doc;
    TXMLNode *calc = doc.ForceNode(doc.ForceRoot(), {u"%blcalc"_s});
    doc.WriteString(calc, QString::fromUtf8(code), u"%zcd"_s);
    doc.WriteString(calc, QString::fromUtf8(unit), u"%unt"_s);
    // A price of 0 means no price block at all. Otherwise 0.5 at 21000 stores the amount 10500.
    // The entered price is text in QString::number's default form, which keeps six significant
    // digits: 21000 stays plain, while 1000000 would turn into an exponent.
    if (price != 0) {
        TXMLNode *block = doc.ForceNode(doc.FindRoot(), {u"%blktankakeiyaku"_s});
        doc.WriteString(block, QString::number(price), u"%inptnk"_s);
        doc.WriteFloat(block, quantity, u"%dspsur"_s);
        doc.WriteFloat(block, price, u"%dsptnk"_s);
        doc.WriteFloat(block, quantity * price, u"%dspkin"_s);
    }
    return doc.GetTagText();
}

class FrmCalPTest : public TreeWorkTest
{
protected:
    TVstDisp &View() override { return disp; }
    void SetUp() override
    {
        TreeWorkTest::SetUp();
        Row(work, 1, 0, 0, 0, "河川");
        Row(work, 2, 1, 1, 0, "護岸工事");
        Row(work, 3, 2, 2, 0, "護岸工");
        Row(work, 4, 3, 3, 0, "ブロック積");
        Row(work, 5, 4, 4, 0, "コンクリート打設");
        Sheet(work, kPriceSheetNo, 5, skPriceBreakdown, "代価表", 0);
        Sheet(work, kUnitSheetNo, 5, skUnitQuantityCalc, "単位数量計算書", 1);
        for (qint32 sheet : {kPriceSheetNo, kUnitSheetNo}) {
            // Spaces the row numbers by ten, 500 to 503 and 510 to 513, so the two sheets cannot
            // collide in the one table.
            const qint32 base = sheet * 10;
            Unit(base, 0, 0, 0, sheet, u""_s, QString(), Flags(1));
            Unit(base + 1, 6, 0, 1, sheet, u"型枠工"_s, Memo("C0001", "m2"), Flags(2));
            Unit(base + 2, 7, base + 1, 1, sheet, u"普通作業員"_s, Memo("R0001", "人", 0.5, 21000),
                 Flags(1), u"0.5"_s);
            // No price is given: the answer 3 is the percentage of this item.
            Unit(base + 3, 7, base + 1, 2, sheet, u"諸雑費"_s, Memo("ZS1", "式"), Flags(1), u"3"_s);
        }
    }
    void Unit(qint32 no, qint16 level, qint32 parent, qint32 order, qint32 sheet,
              const QString &name, const QString &memo, const QString &flags,
              const QString &answer = QString())
    {
        // As its last calculation left it: the answer is the stored value.
        AddCalPRow(*WorkTable<TTblTLW>(work), no, level, parent, order, sheet, name, memo, flags,
                   answer);
    }
    // Any number other than kPriceSheetNo is opened as the unit-quantity sheet.
    std::unique_ptr<TFrmCalP> Open(qint32 sheetNo, int druvoMode)
    {
        ls.LsNo = sheetNo;
        ls.LsTyp = sheetNo == kPriceSheetNo ? skPriceBreakdown : skUnitQuantityCalc;
        ls.LsNam = sheetNo == kPriceSheetNo ? u"代価表"_s : u"単位数量計算書"_s;
        return ShowCalP(db, ls, nullptr, nullptr, druvoMode, true);
    }
    static TVstNode *NodeNamed(TFrmCalP &form, const QString &name)
    {
        return CalPNodeNamed(form, name);
    }
    static void Focus(TFrmCalP &form, const QString &name)
    {
        TVstNode *node = NodeNamed(form, name);
        form.LvlItem->SelectNodes({node}, true, false);
        form.LvlItemChange(node);
    }
    static QStringList TableNames(const TFrmCalP &form)
    {
        QStringList names;
        for (const TCalPPriceRow &row : form.TableRows())
            names << row.Name;
        return names;
    }
    static QString Cell(TFrmCalP &form, int col, int row)
    {
        // A cell that was never stored reads as an empty string.
        const TCellObj *cell = form.PriceSheet()->StoredCell(col, row);
        return cell ? cell->DisplayText(0) : QString();
    }

    // Has to stand before disp, which is built from it: members are initialised in the order they
    // are declared.
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
    TLsObj ls;
};

} // namespace zqtest
