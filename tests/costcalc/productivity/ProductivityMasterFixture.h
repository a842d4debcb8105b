/*
 * Sets up the database tables from which a standard is looked up, and an in-memory sheet that
 * receives the rows made from it. SetUp lets the base build its work, rewrites that work's project
 * record, creates six master tables and clears the master caches, which TearDown clears again.
 * Tests then describe a standard through the Add methods; these open a table, put one row and
 * close it, and AddStandard strings several of them together. Answers, links, constants and
 * components draw their sequence numbers from one counter, so the order of the calls is the order
 * of the rows.
 */
#pragma once
// A small productivity master over the work of the condition tests: the project is of system
// class 101 in municipality 27000; standards are added with their condition rows.
#include "../ConditionsFixture.h"
#include "MasterRowPut.h"
#include "calcsheets/SbtItem.h"
#include "controls/VstNodes.h"
#include "costcalc/productivity/STModule.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"

namespace zqtest {

// The sheet: items owned here, one node each.
struct FakeSheet : ISTSheet
{
    TVstNodes view;
    // The nodes are given the bare address of their item. Holding each item through a unique_ptr
    // keeps that address fixed when the vector grows.
    std::vector<std::unique_ptr<zq::calcsheets::TSbtItem>> items;
    // Counts the calls of DeleteItem since the sheet was made; nothing here sets it back.
    int deleted = 0;

    // The settings text, when given, goes in before ForceRoot, so callers can go straight to
    // FindRoot whether or not the item came with settings.
    TVstNode *Add(TVstNode *parent, const QString &code, const QString &settings = {})
    {
        items.push_back(std::make_unique<zq::calcsheets::TSbtItem>());
        zq::calcsheets::TSbtItem *item = items.back().get();
        item->Sub.Code = code;
        // Every new row starts with this same name, so a different name on a row shows that the
        // code under test has set it.
        item->Sub.Name = QStringLiteral("床掘り");
        if (!settings.isEmpty())
            item->Body.SetTagText(settings);
        item->Body.ForceRoot();
        return view.AddChild(parent, code, TVstData(item));
    }
    TVstNode *InsertItem(TVstNode *parent) override { return Add(parent, QString()); }
    // Only the node goes. Its item stays in items until the sheet is destroyed, so a reference a
    // test still holds to the item remains valid.
    void DeleteItem(TVstNode *node) override
    {
        ++deleted;
        node->Delete();
    }
};

// A derived fixture calls this SetUp first, checks HasFatalFailure and then creates the further
// tables it needs, as the package fixture does.
class ProductivityMasterTest : public ConditionsWorkTest
{
protected:
    void SetUp() override
    {
        ConditionsWorkTest::SetUp();
        // A fatal assertion leaves only the function it stands in. Without this check the setup
        // would go on with a work that was not built.
        if (HasFatalFailure())
            return;
        SetProject(101, QStringLiteral("27000"));
        TTblMBA(&db).CreateTable();
        TTblMBJ(&db).CreateTable();
        TTblMBK(&db).CreateTable();
        TTblMBT(&db).CreateTable();
        TTblMBH(&db).CreateTable();
        TTblMME(&db).CreateTable();
        // The caches live outside the fixture, so rows read by an earlier test could otherwise
        // answer for the tables just created.
        ClearMasterCaches();
        TTblADM adm(&db);
        adm.Open();
        // adminDate takes the field at index 2 of record 1 and stays empty when there is no such
        // record.
        if (adm.FindKey({1})) {
            adm.ReadRecord();
            adminDate = adm.GetString(2);
        }
        adm.Close();
    }
    // The project's system class and municipality.
    void SetProject(qint16 systemKubn, const QString &jichitaiCode)
    {
        auto atw = WorkTable<TTblATW>(work);
        // The first row is edited in place, so the work must already have its project row. A
        // derived fixture may call this again; the later values replace the earlier ones.
        atw->First();
        atw->ReadRecord();
        atw->Edit();
        atw->SetSmallint(atwSystemKubn, systemKubn);
        atw->SetString(atwJichitaiCode, jichitaiCode);
        atw->Post();
    }
    void TearDown() override
    {
        ClearMasterCaches();
        ConditionsWorkTest::TearDown();
    }
    // Columns are given by name. The caller opens the table before and closes it after.
    static void Put(TMyTbl &t, std::initializer_list<std::pair<const char *, QVariant>> f)
    {
        PutMasterRow(t, f);
    }
    // The head of standard Code from 2024-04-01.
    void AddHead(const char *code, const char *unit = "m3", double perUnit = 10)
    {
        TTblMBA heads(&db);
        heads.Open();
        // The work id is the same for every head: 0001, under which the package test also declares
        // its index and package tables.
        Put(heads, {{"BUGAKARICODE", QString::fromLatin1(code)},
                    {"STARTYMD", standardStart},
                    {"QUITYMD", standardQuit},
                    {"BUGAKARITANI", QString::fromUtf8(unit)},
                    {"TANIATARINUM", perUnit},
                    {"MSPWRKID", QStringLiteral("0001")}});
        heads.Close();
    }
    // One answer row of Code's conditions (rows of one question follow each other).
    void AddAnswer(const char *code, int q, const char *qname, const char *kind, const char *method,
                   const char *cond, int a, const char *aname, const char *unit = "無")
    {
        TTblMBJ conditions(&db);
        conditions.Open();
        // Each answer row repeats the whole question, so the calls for one question must agree in
        // name, kind, method and condition. On a fresh fixture the four answers of AddStandard get
        // the sequence numbers 1 to 4.
        Put(conditions, {{"BUGAKARICODE", QString::fromLatin1(code)},
                         {"STARTYMD", standardStart},
                         {"SEQUENCENO", ++m_sequence},
                         {"QUESTIONNO", q},
                         {"QUESTIONNAME", QString::fromUtf8(qname)},
                         {"QUESTIONKIND", QString::fromLatin1(kind)},
                         {"INPUTMETHOD", QString::fromLatin1(method)},
                         {"QUESTIONJYOKEN", QString::fromUtf8(cond)},
                         {"ANSWERNO", a},
                         {"ANSWERNAME", QString::fromUtf8(aname)},
                         {"TANI", QString::fromUtf8(unit)}});
        conditions.Close();
    }
    // A child link of Code: child standard, parent question and answer, child question and
    // answer.
    void AddChildLink(const char *code, const char *child, const char *parentQ, const char *parentA,
                      const char *childQ, const char *childA)
    {
        TTblMBH links(&db);
        links.Open();
        // The start date is fixed here, as it is for constants and components. Changing
        // standardStart moves only the head and the answers.
        Put(links, {{"BUGAKARICODE", QString::fromLatin1(code)},
                    {"STARTYMD", QStringLiteral("20240401")},
                    {"SEQUENCENO", ++m_sequence},
                    {"CHILDBUGACD", QString::fromLatin1(child)},
                    {"PARENTQUESTIONNO", QString::fromLatin1(parentQ)},
                    {"PARENTANSWERNO", QString::fromLatin1(parentA)},
                    {"CHILDQUESTIONNO", QString::fromLatin1(childQ)},
                    {"CHILDANSWERNO", QString::fromLatin1(childA)}});
        links.Close();
    }
    // A constant of Code: number, question condition, code, value, formula flag, formula and
    // rounding.
    void AddConstant(const char *code, int no, const char *cond, const char *constCode,
                     double value, const char *flag = "0", const char *siki = "",
                     const char *marume = "")
    {
        TTblMBT constants(&db);
        constants.Open();
        // Texts that may hold Japanese go through fromUtf8; fromLatin1 would turn each of their
        // bytes into a character of its own. The defaults describe a row with a plain value: flag
        // "0", no formula, no rounding.
        Put(constants, {{"BUGAKARICODE", QString::fromLatin1(code)},
                        {"STARTYMD", QStringLiteral("20240401")},
                        {"SEQUENCENO", ++m_sequence},
                        {"TEISUNO", no},
                        {"QUESTIONJYOKEN", QString::fromUtf8(cond)},
                        {"CODE", QString::fromUtf8(constCode)},
                        {"VALUE", value},
                        {"SIKIFLAG", QString::fromLatin1(flag)},
                        {"SIKI", QString::fromUtf8(siki)},
                        {"MARUME", QString::fromLatin1(marume)}});
        constants.Close();
    }
    // A component of Code: its code, name, quantity, condition and summary keys.
    void AddComponent(const char *code, const char *compCode, const char *name, const char *suryo,
                      const char *cond = "", const char *vzz = "", const char *vz1 = "",
                      const char *vz2 = "")
    {
        TTblMBK components(&db);
        components.Open();
        // The quantity is passed and stored as text, not as a number like the value of a constant.
        Put(components, {{"BUGAKARICODE", QString::fromLatin1(code)},
                         {"STARTYMD", QStringLiteral("20240401")},
                         {"SEQUENCENO", ++m_sequence},
                         {"CODE", QString::fromLatin1(compCode)},
                         {"NAME", QString::fromUtf8(name)},
                         {"SURYO", QString::fromLatin1(suryo)},
                         {"PJYOKEN", QString::fromUtf8(cond)},
                         {"VZZ", QString::fromLatin1(vzz)},
                         {"VZ1", QString::fromLatin1(vz1)},
                         {"VZ2", QString::fromLatin1(vz2)}});
        components.Close();
    }
    // A names row valid from 2024-04-01 with its management-cost class and correction flag.
    void AddName(const char *code, const char *name, const char *kikaku, const char *tani,
                 const char *kanrihi, const char *hosei)
    {
        TTblMME names(&db);
        names.Open();
        Put(names, {{"CCD", QString::fromLatin1(code)},
                    {"CSYMD", QStringLiteral("20240401")},
                    {"CEYMD", QStringLiteral("99991231")},
                    {"CYKBN", QStringLiteral("1")},
                    {"CKBN", QStringLiteral("1")},
                    {"VNAME", QString::fromUtf8(name)},
                    {"VKIKAKU", QString::fromUtf8(kikaku)},
                    {"VTANI", QString::fromUtf8(tani)},
                    {"CYOBI2", QString::fromLatin1(kanrihi)},
                    {"CHOSEIFLG", QString::fromLatin1(hosei)}});
        names.Close();
    }
    // B001: Q1 土質 (砂, 粘性土), Q2 施工 only for 粘性土 (排水, 土留).
    void AddStandard()
    {
        AddHead("B001");
        AddAnswer("B001", 1, "土質", "1", "1", "", 1, "砂");
        AddAnswer("B001", 1, "土質", "1", "1", "", 2, "粘性土");
        AddAnswer("B001", 2, "施工", "1", "1", "j01=2", 1, "排水");
        AddAnswer("B001", 2, "施工", "1", "1", "j01=2", 2, "土留");
    }
    QString adminDate;
    // The version AddHead and AddAnswer write (from 2024-04-01 on, unless set otherwise).
    QString standardStart = QStringLiteral("20240401");
    QString standardQuit = QStringLiteral("99991231");

private:
    // Shared by several tables, so numbers rise within a table but may have gaps: an answer, a
    // constant and another answer get 1, 2 and 3, which leaves 1 and 3 among the answers.
    int m_sequence = 0;
};

} // namespace zqtest
