/*
 * Fills two master tables with a small drawing and stands in for the user's choice, so that
 * copying can be tested without a dialog. The constructor creates and opens the tables, stores the
 * figure, and then adds the versions of each unit through one helper that wraps the formula text
 * in its block. The chooser writes down what it is offered and returns a preset answer.
 */
#pragma once
// A drawing "TX1" of the standard drawing collection on the test database: its sketch (figure 1
// of FIGUREMST, 3.25 per unit) and the material コンクリート, each with an older version that
// ended in 2023, and the material 鉄筋; and a copy-item choice that answers as scripted.
#include "PictureBytes.h"
#include "calcsheets/DrawingCopy.h"
#include "database/MasterTables.h"
#include "database/MyDb.h"

#include <memory>
#include <optional>

namespace zqtest {

using namespace zq;
using namespace zq::calcsheets;

// Must agree with the system, municipality and unit codes that Unit writes, or the copy would find
// no rows for this drawing.
inline const TTanRefChoice kDrawing{1, QStringLiteral("99999"), QStringLiteral("TX1")};

struct DrawingMasters
{
    std::unique_ptr<TTblTSM> units;
    std::unique_ptr<TTblFGM> figures;

    explicit DrawingMasters(TMyDb &db)
        : units(std::make_unique<TTblTSM>(&db))
        , figures(std::make_unique<TTblFGM>(&db))
    {
        // The casts give both pointers one type, which the braced list needs. Each table has to
        // exist and be open before the first Append.
        for (TMyTbl *t :
             {static_cast<TMyTbl *>(units.get()), static_cast<TMyTbl *>(figures.get())}) {
            t->CreateTable();
            t->Open();
        }
        figures->Append();
        figures->SetInteger(fgmFIGRCODE, 1);
        figures->SetString(fgmFIGRNAME, QStringLiteral("断面図"));
        figures->SetSmallint(fgmFIGRKUBN, 1);
        figures->SetVariant(fgmFIGRINFO, BmpBytes(8, 4));
        figures->Post();
        // The versions meet without a gap: one ends on 20231231 and the next starts on 20240101,
        // so a date from 1900 on finds exactly one. The blanks around 3.25 are there to test
        // trimming.
        Unit(101, "19000101", "20231231", 0, "%fig=1\n%per=2.5", "");
        Unit(101, "20240101", "99991231", 0, "%fig=1\n%per= 3.25 ", "");
        Unit(102, "19000101", "20231231", 1, "%alt=旧コンクリート\n%line\n%txt=1 = a\n/%line", "a");
        // The second line is a page break and not a formula, so a copy of the material must leave
        // it out.
        Unit(102, "20240101", "99991231", 1,
             "%alt=コンクリート\n%line\n%txt=2 * 3 = b\n%dsp=6\n/%line\n%line\n%typ=改　頁\n/%line",
             "b");
        Unit(103, "20240101", "99991231", 2, "%alt=鉄筋\n%line\n%txt=5 = c\n/%line", "c");
    }
    void Unit(qint32 no, const char *start, const char *quit, qint32 order, const char *calc,
              const char *answer)
    {
        TTblTSM &t = *units;
        t.Append();
        t.SetSmallint(tsmSYSTEMKUBN, 1);
        t.SetString(tsmJICHITAICODE, QStringLiteral("99999"));
        t.SetInteger(tsmTANINO, no);
        t.SetString(tsmSTARTYMD, QString::fromLatin1(start));
        t.SetString(tsmQUITYMD, QString::fromLatin1(quit));
        // Order 0 is the sketch at level 0, and the other orders are materials at level 1.
        t.SetSmallint(tsmTANILEVEL, qint16(order == 0 ? 0 : 1));
        t.SetString(tsmTANICODE, kDrawing.TaniCode);
        t.SetInteger(tsmTANIORDER, order);
        t.SetString(tsmANSWERVAR, QString::fromLatin1(answer));
        t.SetString(tsmTANISANSIKI, QStringLiteral("%blcalc\n") + QString::fromUtf8(calc) +
                                        QStringLiteral("\n/%blcalc"));
        t.Post();
    }
};

// Answers with a fixed choice and keeps what it was offered.
class ScriptedChooser : public ICopyItemChooser
{
public:
    // Left empty, it stands for a cancelled choice.
    std::optional<TCopyItemChoice> answer;
    QStringList sources, destinations;
    int calls = 0;
    std::optional<TCopyItemChoice> Choose(const TLsObj &, const std::vector<const TTrObj *> &s,
                                          const std::vector<const TTrObj *> &d) override
    {
        // The texts are added to the lists without clearing them, so a chooser asked twice would
        // hold both offers. Keeping text instead of pointers lets the tests look at the offer
        // after the copy has ended.
        ++calls;
        for (const TTrObj *e : s)
            sources << QStringLiteral("%1/%2/%3").arg(e->TrNo).arg(e->TrOrder).arg(e->TrNam);
        for (const TTrObj *e : d)
            destinations << QStringLiteral("%1/%2/%3").arg(e->TrLvl).arg(e->TrOrder).arg(e->TrNam);
        return answer;
    }
};

} // namespace zqtest
