// The manual overhead rates dialog over a small work: the stored rates shown with two decimals,
// typed rates written into the project's block by "設　定", and a work without its attribute
// record refused with the dialog left open.
#include "costcalc/ui/FrmSekPaSkh.h"
#include "ControllerFixture.h"
#include "controls/ui/EditUpDown.h"
#include "formula/rules/ProjectCosts.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace zq;
using namespace zqtest;
using namespace Qt::StringLiterals;

namespace {

// Runs the dialog against a work whose tables stay open in db for the whole test. SetUp starts the
// work, adds its attribute record and then reads that record into db.TblATW, because the dialog is
// built on db and shows what was last read there. Checks of the saved rates go through Stored,
// which opens its own table. TearDown closes the work tables before the base fixture is torn down.
class FrmSekPaSkhTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start(db, u"A"_s));
        AddAttributeRow(db.WorkId(), u"A"_s);
        db.OpenWorkTables(); // the attribute record the database layer last read
        db.TblATW->ReadRecord();
    }
    void TearDown() override
    {
        db.CloseWorkTables();
        WorkTest::TearDown();
    }
    TFKeiyakuRates Stored()
    {
        // A separate table positioned on the first record, so the rates come from what was written
        // and not from the record held in db.TblATW.
        auto atw = WorkTable<TTblATW>(db);
        atw->First();
        atw->ReadRecord();
        TFKeiyakuRates rates;
        GetKeiyakuRates(atw.get(), rates);
        return rates;
    }
    static void Type(TEditUpDown *field, const QString &text)
    {
        field->Edit()->selectAll();
        QTest::keyClick(field->Edit(), Qt::Key_Delete);
        QTest::keyClicks(field->Edit(), text);
        // Tab moves the focus away, so the field finishes its input before the next one is typed
        // or OK is clicked.
        QTest::keyClick(field->Edit(), Qt::Key_Tab);
    }
    TDbZQ db;
};

} // namespace

TEST_P(FrmSekPaSkhTest, RatesShownAndStoredInTheProjectBlock)
{
    MessageScript script;
    TFrmSekPaSkh d(db, nullptr);
    d.Setup();
    for (TEditUpDown *f : {d.EudSkhRitsuKyotsu, d.EudSkhRitsuGenba, d.EudSkhRitsuIppan})
        EXPECT_EQ(f->Text(), u"0.00"_s);
    for (QLabel *l : d.LblSkhName)
        EXPECT_TRUE(l->text().startsWith(u"１. "_s) || l->text().startsWith(u"２. "_s) ||
                    l->text().startsWith(u"３. "_s))
            << l->text().toStdString();
    // The prefix "３. " is three characters long, so a longer text means that a name follows it.
    EXPECT_GT(d.LblSkhName[2]->text().size(), 3) << "the overhead kind's name";
    d.show();
    Type(d.EudSkhRitsuKyotsu, u"12.5"_s);
    Type(d.EudSkhRitsuGenba, u"7.25"_s);
    Type(d.EudSkhRitsuIppan, u"3"_s);
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(script->shown.empty());
    const TFKeiyakuRates r = Stored();
    // 12.5, 7.25 and 3 are exact in binary, so comparing doubles for equality is sound here.
    EXPECT_EQ(double(r.KyoutuKasetuRitu), 12.5);
    EXPECT_EQ(double(r.GenbaKanriRitu), 7.25);
    EXPECT_EQ(double(r.IpanKanriRitu), 3.0);
    // Shown again as stored.
    db.TblATW->First();
    // Without this fresh read the second dialog would depend on whatever record db.TblATW still
    // held.
    db.TblATW->ReadRecord();
    TFrmSekPaSkh again(db, nullptr);
    again.Setup();
    EXPECT_EQ(again.EudSkhRitsuKyotsu->Text(), u"12.50"_s);
    EXPECT_EQ(again.EudSkhRitsuGenba->Text(), u"7.25"_s);
}

TEST_P(FrmSekPaSkhTest, WorkWithoutAttributeRecordIsRefused)
{
    MessageScript script;
    TFrmSekPaSkh d(db, nullptr);
    d.Setup();
    {
        // The record goes only after Setup, so it is missing when OK tries to store. The block
        // releases this table before the click.
        auto atw = WorkTable<TTblATW>(db);
        atw->First();
        atw->Delete();
    }
    d.show();
    QTest::mouseClick(d.BtnOK, Qt::LeftButton);
    ASSERT_EQ(script->shown.size(), 1u);
    EXPECT_TRUE(script->shown[0].text.startsWith(u"作業用ファイルが壊れています。["_s))
        << script->shown[0].text.toStdString();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.BtnOK->isEnabled());
}

ZQ_DB_TEST_SUITE(FrmSekPaSkhTest);
