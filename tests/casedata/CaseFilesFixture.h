/*
 * Gives registration tests a logged-in database and writes their input files into a temporary
 * directory. SetUp must have run before DesignFile, which builds an estimate document, turns it
 * into a work in the database through CreateWorkFromEstimate and writes it out with TDesignFileIO.
 * TextFile needs only the directory. The returned paths are good for the life of the fixture,
 * since QTemporaryDir removes its directory when it is destroyed.
 */
#pragma once
// A logged-in controller with the case tables and the masters a case reads, and the files a
// registration takes: a design file of a complete estimate and text files in CP932.
#include "../database/ControllerFixture.h"
#include "casedata/CaseTables.h"
#include "casedata/DesignFromEstimate.h"
#include "casedata/EstimateDoc.h"
#include "database/MasterTables.h"
#include "database/RowBuffers.h"
#include "mainwindow/DesignFileIO.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace zqtest {

class CaseFilesTest : public WorkTest
{
protected:
    void SetUp() override
    {
        WorkTest::SetUp();
        SetVersion(zq::kDbVersionText);
        db.FormulaServices = std::make_unique<zq::TFormulaServices>();
        // On a failed login ASSERT_TRUE returns from this function only, so the tables below are
        // not created and a derived SetUp has to check HasFatalFailure itself.
        ASSERT_TRUE(db.Login()) << Shown();
        zq::EnsureCaseTables(db);
        zq::TTblMKN(&db).CreateTable();
        zq::TTblMCH(&db).CreateTable();
    }
    void TearDown() override
    {
        db.Close();
        WorkTest::TearDown();
    }
    static QString U(const char *utf8) { return QString::fromUtf8(utf8); }
    // A design file of an estimate with every value a job needs, written from the user's work.
    QString DesignFile(const char *name, const char *workName = "県道改良工事")
    {
        using namespace zq;
        TXMLTag doc;
        TEstimateDocWriter w(doc);
        const std::pair<const char *, const char *> header[] = {
            {"工事名", workName},  {"事業区分", "道路"}, {"工事区分", "道路改良"},
            {"施工県", "東京都"},  {"地区名", "区部"},   {"工期自", "20240401"},
            {"工期至", "20241031"}};
        for (const auto &[label, value] : header)
            w.SetHeader(U(label), U(value));
        // The path goes from level 4 straight to level 6; there is no entry of level 5.
        const std::pair<int, const char *> items[] = {
            {1, "道路改良"}, {2, "道路土工"}, {3, "掘削工"}, {4, "土砂掘削"}, {6, "掘削"}};
        for (const auto &[level, itemName] : items) {
            TXMLNode *e = w.AddItem(level);
            w.Put(e, U("名称"), U(itemName));
            doc.WriteInteger(e, level, U("レベル"));
        }
        // A work left open, for instance by an earlier call in the same test, is closed before the
        // next one is created.
        if (db.TblCTD->IsWorkOpen()) {
            FakeTree tree;
            db.CloseDesign(tree);
        }
        TMemATW attributes;
        FillProjectAttributes(U("見積.xlsx"), doc, attributes);
        // ASSERT macros need a void function, so a failure here is only recorded and the steps
        // below still run.
        EXPECT_TRUE(CreateWorkFromEstimate(db, doc, attributes, false));
        const QString file = dir.filePath(QString::fromUtf8(name));
        TFileHost host;
        TDesignFileIO(db, host).Write(file);
        return file;
    }
    QString TextFile(const char *name, const char *utf8)
    {
        const QString file = dir.filePath(QString::fromUtf8(name));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The destructor of f closes the file on return, so the bytes are written out before the
        // caller uses the path.
        f.write(QStringEncoder("windows-31j").encode(U(utf8)));
        return file;
    }

    class TFileHost : public zq::IDesignFileHost
    {
    public:
        FakeTree tree;
        void SetProgressMaximum(int) override {}
        void ProgressStep() override {}
        zq::IDesignTreeView &TreeView() override { return tree; }
        std::optional<bool> AskUnitSheetsAsPriceSheets() override { return true; }
    };

    zq::TDbZQ db;
    QTemporaryDir dir;
};

// An estimate export without 施工県 and 地区名.
inline const char *const kCaseCsv =
    "工事名,県道改良工事,,事業区分,,道路改良,,工期　自,2024年4月1日\r\n"
    "工事地名,八王子市,,工事区分,,道路改良工事,,工期　至,2024年10月31日\r\n"
    "工事区分・工種・種別・細別・メモ等,規格,単位,数量,,,,施工名称（レベル６）\r\n"
    "道路改良,,式,1,,1\r\n";

} // namespace zqtest
