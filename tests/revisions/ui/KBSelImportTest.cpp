// 追加 and 差し替え of the work-section list through the design-file reader and the import in
// section mode, on design files the program wrote: the section's quantities land on the matched
// nodes, and a replaced section keeps its number and order while a node the new design lacks
// keeps nothing of the old one.
#include "../../mainwindow/ui/WhenModal.h"
#include "../RevisionWorkFixture.h"
#include "FileHost.h"
#include "foundation/CommandGuard.h"
#include "mainwindow/DesignFileIO.h"
#include "mainwindow/ui/FrmIO.h"
#include "revisions/ui/FrmImportZQD.h"
#include "summaries/ui/FrmKBSel.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <QTemporaryDir>
#include <QTreeWidget>

using namespace zq;
using namespace zqtest;
using namespace zq::summaries;

namespace {

class KBSelImportTest : public RevisionWorkTest
{
protected:
    void SetUp() override
    {
        RevisionWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        SectionImport() = RunSectionImport;
    }
    void TearDown() override
    {
        SectionImport() = nullptr;
        RevisionWorkTest::TearDown();
    }
    void SetTree(qint32 no, double quantity, const char *unit)
    {
        EditRow<TTblTRW>(work, no, [&](TTblTRW &t) {
            t.SetFloat(trwKONKCALCNUM, quantity);
            t.SetString(trwMSYOTANI, QString::fromUtf8(unit));
        });
    }
    void Rename(const char *name)
    {
        EditAttributes(work, [&](TTblATW &t) {
            t.SetString(t.IndexOfField(QStringLiteral("KOJINAME")), QString::fromUtf8(name));
        });
    }
    // The open work written as a section design file.
    QString WriteDesign(const char *name)
    {
        const QString file = dir.filePath(QString::fromUtf8(name) + QStringLiteral(".ZQD"));
        zqtest::FileHost host(disp);
        TDesignFileIO(db, host).Write(file);
        return file;
    }
    void SetCategory(int category)
    {
        EditAttributes(work, [&](TTblATW &t) {
            t.SetSmallint(t.IndexOfField(QStringLiteral("GYOMUKUBN")), qint16(category));
        });
    }
    void Picked(qint32 no)
    {
        EditRow<TTblTRW>(work, no, [](TTblTRW &t) { t.SetSmallint(trwSENTAKUSIGN, 0); });
    }
    bool TableExists(const QString &w)
    {
        TTblTRW t(&db);
        t.DeclareWork(w);
        return t.IndexInDatabase() >= 0;
    }
    QString Quantity(qint32 treeNo, int section)
    {
        const auto t = StoredRow<TTblTRW>(treeNo);
        if (!t)
            return QStringLiteral("gone");
        TXMLTag doc;
        TagTextToDoc(t->GetString(trwTREESANSIKI), doc);
        TXMLNode *root = doc.FindRoot();
        TXMLNode *item = root ? doc.FindNode(root, {QStringLiteral("%blkbsum"),
                                                    QStringLiteral("%kbsum_%1").arg(section)})
                              : nullptr;
        return item ? doc.ReadString(item, QStringLiteral("%konkplannum")).section(u',', 0, 0)
                    : QStringLiteral("-");
    }

    QTemporaryDir dir;
};

TEST_P(KBSelImportTest, AddedAndReplacedSectionsCarryTheirDesignsQuantities)
{
    // Section design A holds 基礎 and 天端; design B only 基礎, with another quantity.
    SetTree(10, 4.5, "m3");
    SetTree(11, 2, "m");
    Rename("工区Ａ");
    ASSERT_NO_FATAL_FAILURE(Load());
    const QString a = WriteDesign("A");
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({11}));
        t->Delete();
    }
    SetTree(10, 6.25, "m3");
    Rename("工区Ｂ");
    const QString b = WriteDesign("B");
    SetCategory(2);
    const QString other = WriteDesign("C");
    SetCategory(0);
    SetTree(10, 0, "m3");
    Row(work, 11, 4, 9, 1, "天端");
    Rename("本体");
    ASSERT_NO_FATAL_FAILURE(Load());

    TColObjList sections;
    TFrmKBSel form(db);
    form.Setup(disp, sections);
    form.FileChooser = [&](QFileDialog &) { return a; };
    CommandGuard().Clear();
    form.BtnAddClick();
    ASSERT_EQ(sections.Count(), 1) << Shown();
    EXPECT_TRUE(form.Changed);
    EXPECT_EQ(sections[0].KojiName, QStringLiteral("工区Ａ"));
    EXPECT_EQ(form.LstView->topLevelItem(0)->text(1), QStringLiteral("工区Ａ"));
    EXPECT_EQ(Quantity(10, 0), QStringLiteral("4.5"));
    EXPECT_EQ(Quantity(11, 0), QStringLiteral("2"));

    // The second section takes number 1; replacing the first keeps its number and order.
    form.FileChooser = [&](QFileDialog &) { return b; };
    CommandGuard().Clear();
    form.BtnAddClick();
    ASSERT_EQ(sections.Count(), 2) << Shown();
    EXPECT_EQ(sections[1].Index, 1);
    form.LstView->setCurrentItem(form.LstView->topLevelItem(0));
    CommandGuard().Clear();
    form.BtnEdtClick();
    EXPECT_EQ(sections[0].Index, 0);
    EXPECT_EQ(sections[0].DspOrder, 0);
    EXPECT_EQ(sections[0].KojiName, QStringLiteral("工区Ｂ"));
    EXPECT_EQ(Quantity(10, 0), QStringLiteral("6.25"));
    EXPECT_EQ(Quantity(11, 0), QStringLiteral("-")) << "the old design's quantity is gone";
    EXPECT_EQ(Quantity(10, 1), QStringLiteral("6.25"));
    TColObjList stored;
    TDbTblTool tool(&db);
    tool.SetWorkNo(work);
    TKBSections(db, tool).Read(stored);
    ASSERT_EQ(stored.Count(), 2);
    EXPECT_EQ(stored[0].KojiName, QStringLiteral("工区Ｂ"));

    // A file that is no design adds nothing and leaves the quantities alone.
    const QString bad = dir.filePath(QStringLiteral("bad.ZQD"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a design file");
    }
    form.FileChooser = [&](QFileDialog &) { return bad; };
    // The reader waits for its confirm button after a failure.
    QTimer confirm;
    QObject::connect(&confirm, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *io = dynamic_cast<TFrmIO *>(w); io && io->EndIO->isVisible())
                io->BtnCheck->click();
    });
    confirm.start(10);
    CommandGuard().Clear();
    form.BtnAddClick();
    confirm.stop();
    EXPECT_EQ(sections.Count(), 2);
    EXPECT_EQ(Quantity(10, 0), QStringLiteral("6.25"));

    // A design of another business category is refused by the import: the section it had added
    // goes again, and no record holds anything of its number.
    script->shown.clear();
    form.FileChooser = [&](QFileDialog &) { return other; };
    CommandGuard().Clear();
    form.BtnAddClick();
    EXPECT_EQ(sections.Count(), 2);
    EXPECT_TRUE(LastShown().contains(QStringLiteral("業務区分が一致しません"))) << Shown();
    EXPECT_EQ(Quantity(10, 2), QStringLiteral("-"));
    EXPECT_EQ(Quantity(9, 2), QStringLiteral("-"));
}

TEST_P(KBSelImportTest, TheMainWindowsImportReadsTheFileIntoTheReferenceWorkAndDropsItAfterwards)
{
    // The file holds 天端, which the open design has lost since; ブロック積 is not picked up, so
    // that the import takes it with its items.
    SetTree(11, 2, "m");
    Picked(9);
    ASSERT_NO_FATAL_FAILURE(Load());
    const QString file = WriteDesign("REF");
    {
        auto t = WorkTable<TTblTRW>(work);
        ASSERT_TRUE(t->FindKey({11}));
        t->Delete();
    }
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_FALSE(disp.FindNodeByTreeNo(11));

    // Cancelled at the confirmation: nothing is read.
    WhenModalShown<TFrmSlctImpTyp>([](TFrmSlctImpTyp &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("設計書データの取り込み"));
        d.BtnCancel->click();
    });
    const auto choose = [&](QFileDialog &) { return file; };
    EXPECT_FALSE(RunImportZQD(db, disp, nullptr, choose));
    EXPECT_FALSE(TableExists(work + kWorkRefSuffix));

    WhenModalShown<TFrmSlctImpTyp>([](TFrmSlctImpTyp &d) { d.BtnOK->click(); });
    EXPECT_TRUE(RunImportZQD(db, disp, nullptr, choose)) << Shown();
    QStringList names;
    for (int i = 0; i < disp.FindNodeByTreeNo(9)->ChildCount(); ++i)
        names << disp.Record(disp.FindNodeByTreeNo(9)->Child(i))->TrNam;
    EXPECT_EQ(names, (QStringList{QStringLiteral("基礎"), QStringLiteral("天端")}));
    EXPECT_FALSE(TableExists(work + kWorkRefSuffix)) << "the other design's tables go";
}

ZQ_DB_TEST_SUITE(KBSelImportTest);

} // namespace
