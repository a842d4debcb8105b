// The two sample section designs beside the sample design: written by the program's design-file
// writer from the sample tables (ZQ_WRITE_SAMPLE_SECTIONS names a folder to write them into),
// the shipped files equal to what the tables give, and both added to the sample through the
// work-section list, so that its 工区管理総括表 shows them.
#include "../../mainwindow/ui/SampleWorkFixture.h"

#include "FileHost.h"
#include "controls/VstNodes.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "foundation/CommandGuard.h"
#include "mainwindow/DesignFileIO.h"
#include "mainwindow/VstDisp.h"
#include "revisions/ui/FrmImportZQD.h"
#include "summaries/SumK.h"
#include "summaries/ui/FrmKBSel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace zq;
using namespace zq::summaries;

const char *const kShipped = ZQ_SOURCE_DIR "/data/sample/";

class SampleSectionsTest : public SampleWorkTest
{
protected:
    void SetUp() override
    {
        SampleWorkTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        db.FormulaServices = std::make_unique<TFormulaServices>();
        ASSERT_TRUE(db.Login());
        ASSERT_TRUE(db.OpenDesignTree(disp, false));
    }
    // Name, level and quantity of the live tree rows of a work, in key order.
    QStringList TreeRows(const QString &work)
    {
        TTblTRW t(&db);
        t.DeclareWork(work);
        t.Open();
        t.SelectIndex(0);
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            t.ReadRecord();
            if (t.GetInteger(trwDELCOUNT) == 0)
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(t.GetSmallint(trwTREELEVEL))
                           .arg(t.GetString(trwMSYOCODE), t.GetString(trwMSYONAME))
                           .arg(double(t.GetFloat(trwKONKCALCNUM)));
        }
        return out;
    }
    // The section work's tree after reading File.
    QStringList ReadSection(const QString &file)
    {
        const QString copy = dir.filePath(QStringLiteral("read.ZQD"));
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(file, copy)) << file.toStdString();
        zqtest::FileHost host(disp);
        TDesignFileIO reader(db, host);
        reader.Read(copy, TDesignReadKind::SectionWork);
        TTblATW atw(&db);
        atw.DeclareWork(reader.ReadWorkNo());
        atw.Open();
        EXPECT_TRUE(ReadAttributeRecord(atw));
        return QStringList{atw.GetString(atw.IndexOfField(QStringLiteral("KOJINAME")))} +
               TreeRows(reader.ReadWorkNo());
    }

    QTemporaryDir dir;
    TDbZQ db;
    TVstNodes nodes;
    TVstDisp disp{nodes, db};
};

// The section design of DesignCode written as Name; the shipped file gives the same tree.
class SampleSectionWriteTest : public SampleSectionsTest
{
protected:
    void WriteAndCompare(const QString &name)
    {
        const QString written = dir.filePath(name);
        zqtest::FileHost host(disp);
        TDesignFileIO(db, host).Write(written);
        const QString out = qEnvironmentVariable("ZQ_WRITE_SAMPLE_SECTIONS");
        if (!out.isEmpty()) {
            QFile::remove(QDir(out).filePath(name));
            ASSERT_TRUE(QFile::copy(written, QDir(out).filePath(name)));
        }
        const QStringList fresh = ReadSection(written);
        EXPECT_GE(fresh.size(), 6);
        EXPECT_EQ(ReadSection(QString::fromLatin1(kShipped) + name), fresh);
    }
};

class SampleSection1Test : public SampleSectionWriteTest
{
protected:
    SampleSection1Test() { DesignCode = QStringLiteral("SAMPLE0000003"); }
};

class SampleSection2Test : public SampleSectionWriteTest
{
protected:
    SampleSection2Test() { DesignCode = QStringLiteral("SAMPLE0000004"); }
};

TEST_P(SampleSection1Test, TheShippedFirstSectionIsWhatTheSampleTablesGive)
{
    WriteAndCompare(QStringLiteral("KOUKU1.ZQD"));
}

TEST_P(SampleSection2Test, TheShippedSecondSectionIsWhatTheSampleTablesGive)
{
    WriteAndCompare(QStringLiteral("KOUKU2.ZQD"));
}

TEST_P(SampleSectionsTest, BothSectionsAreAddedAndTheSummaryShowsTheirQuantities)
{
    SectionImport() = RunSectionImport;
    const auto reset = qScopeGuard([] { SectionImport() = nullptr; });
    TColObjList sections;
    TFrmKBSel form(db);
    form.Setup(disp, sections);
    for (const char *name : {"KOUKU1.ZQD", "KOUKU2.ZQD"}) {
        // A copy: the reader locks the file it reads.
        const QString file = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(kShipped) + QString::fromLatin1(name), file));
        form.FileChooser = [file](QFileDialog &) { return file; };
        CommandGuard().Clear();
        form.BtnAddClick();
    }
    ASSERT_EQ(sections.Count(), 2) << Shown();
    EXPECT_EQ(sections[0].KojiName, QStringLiteral("第１工区　県道見本線道路改良工事"));
    EXPECT_EQ(sections[1].KojiTisaki, QStringLiteral("見本県見本市中央町二丁目地内"));

    TSumKModel model;
    TDbTblTool tool(&db);
    tool.SetWorkNo(db.WorkId());
    model.Load(db, tool, disp);
    ASSERT_EQ(model.Sections.Count(), 2);
    QStringList shown;
    for (const TRowObjItem &row : model.Rows) {
        if (row.Item.Level != 4)
            continue;
        QString line = row.Item.Name;
        for (int s = 0; s < 2; ++s) {
            const TSumKQuantity q = row.SectionQuantity(model.Sections[s]);
            line += QStringLiteral(" %1/%2").arg(double(q.Quantity)).arg(q.Source);
        }
        shown << line;
    }
    // 第１工区 matches part of the sample (路体盛土 typed in by hand); 第２工区's 舗装工 is new.
    EXPECT_EQ(shown, (QStringList{
                         QStringLiteral("掘削(土砂) 700/0 0/0"),
                         QStringLiteral("掘削(軟岩) 120/0 0/0"),
                         QStringLiteral("路体盛土 500/1 0/0"),
                         QStringLiteral("路床盛土 0/0 0/0"),
                         // The sample's 側溝工, in neither section.
                         QStringLiteral("側溝 0/0 0/0"),
                         QStringLiteral("集水桝 0/0 0/0"),
                         QStringLiteral("側溝撤去 0/0 0/0"),
                         QStringLiteral("種子散布 0/0 0/0"),
                         QStringLiteral("表層(再生密粒度As) 0/0 850/0"),
                         QStringLiteral("上層路盤(粒調砕石) 0/0 850/0"),
                     }));
}

INSTANTIATE_TEST_SUITE_P(Db, SampleSectionsTest, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
INSTANTIATE_TEST_SUITE_P(Db, SampleSection1Test, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);
INSTANTIATE_TEST_SUITE_P(Db, SampleSection2Test, ::testing::Values(zqtest::DbBackend::SQLite),
                         zqtest::DbBackendName);

} // namespace
