#pragma once
// A small construction-package master over the productivity master of the condition tests:
// the parameter set "C0407050" (each listed item priced at share × current / master price, the
// rest of each group at its master share, the price rounded up to four digits), and names for
// the package items R001, Z001 and M001.
#include "ProductivityMasterFixture.h"
#include "calcsheets/SbtItem.h"
#include "costcalc/PackageBlock.h"
#include "costcalc/productivity/SPModule.h"
#include "database/MasterRecord.h"
#include "database/MasterTables.h"
#include "foundation/XMLTag.h"

#include <gtest/gtest.h>

namespace zqtest {

using zq::calcsheets::TSbtItem;

inline QString Text(const TXMLTag &doc, TXMLNode *node, const char *name)
{
    return doc.ReadString(node, QString::fromLatin1(name));
}

inline TXMLNode *PackageOf(const TSbtItem &item)
{
    return item.Body.FindNode(item.Body.FindRoot(), {kPackageBlock});
}

// The package fields by name.
inline void SetField(TFieldRecord &r, const char *name, const QVariant &value)
{
    int index = -1;
    for (size_t i = 0; i < r.Def().Fields.size(); ++i)
        if (QLatin1String(r.Def().Fields[i].Name) == QLatin1String(name))
            index = int(i);
    ASSERT_GE(index, 0) << name;
    if (value.typeId() == QMetaType::QString)
        r.SetStr(index, value.toString());
    else
        r.SetFlt(index, value.toDouble());
}

// The package CB001 (index under work id 0001): labour 50 % with R001 at 20000 for 25 %,
// materials 25 % with Z001 at 4000 for 12.5 %, machines 12.5 % with M001 (no price), market
// units 0 %. A labour item 7 is out of the slots. The parameter set prices each item by
// share × current / master price and the rest of each group at its master share.
class PackageMasterTest : public ProductivityMasterTest
{
protected:
    void SetUp() override
    {
        ProductivityMasterTest::SetUp();
        if (HasFatalFailure())
            return;
        TSPModule::ForgetParamSet();
        TTblMPM(&db).CreateTable();
        TTblMPJ(&db).CreateTable();
        TTblMPT(&db).CreateTable();
        TTblMPK(&db).CreateTable();
        TTblMKT(&db).CreateTable();
        {
            TTblMPM heads(&db);
            heads.Open();
            Put(heads, {{"SYOKEIHICODE", QStringLiteral("C0407050")},
                        {"STARTYMD", QStringLiteral("20240401")},
                        {"QUITYMD", QStringLiteral("20250331")}});
            heads.Close();
        }
        const char *constants[][3] = {
            {"1", "J05*J06/J04", ""},
            {"2", "J02-J05", ""},
            {"3", "J30*J31/J29", ""},
            {"4", "J27-J30", ""},
            {"7", "1-J02-J27-J60-J77", ""},
            {"8", "J01*(T01+T02+T03+T04+J60+J77+T07)", ""},
            {"9", "IF(J102<0,T08,J102)", ""},
            {"10", "IF(J102<0,T08,J102)", "U4"},
            {"11", "T10*T01", ""},
            {"12", "T10*T02", ""},
            {"13", "T10*T03", ""},
            {"14", "T10*T04", ""},
            {"21", "T01*100", ""},
            {"22", "T02*100", ""},
            {"23", "T03*100", ""},
            {"24", "T04*100", ""},
            {"31", "IF(J06>0,T11/J06,0)", ""},
            {"32", "IF(J31>0,T13/J31,0)", ""},
        };
        TTblMPT t(&db);
        t.Open();
        int seq = 0;
        for (const auto &c : constants)
            Put(t, {{"SYOKEIHICODE", QStringLiteral("C0407050")},
                    {"STARTYMD", QStringLiteral("20240401")},
                    {"SEQUENCENO", ++seq},
                    {"TEISUNO", QString::fromLatin1(c[0]).toInt()},
                    {"SIKIFLAG", QStringLiteral("2")},
                    {"SIKI", QString::fromLatin1(c[1])},
                    {"MARUME", QString::fromLatin1(c[2])}});
        t.Close();
        const std::pair<int, const char *> outputs[] = {
            {1, "T10"},  {2, "T21"},  {8, "T22"},  {9, "T23"},  {17, "T24"},
            {31, "T09"}, {32, "T11"}, {38, "T12"}, {39, "T13"}, {47, "T14"},
            {60, "T31"}, {66, "T32"}, {78, "T99"},
        };
        TTblMPK k(&db);
        k.Open();
        for (const auto &[key, name] : outputs)
            Put(k, {{"SYOKEIHICODE", QStringLiteral("C0407050")},
                    {"STARTYMD", QStringLiteral("20240401")},
                    {"SEQUENCENO", key},
                    {"INPUTTANKA", QString::fromLatin1(name)},
                    {"PJYOKEN", QString::fromLatin1(key == 78 ? "J77>1" : "")}});
        k.Close();
        AddName("R001", "普通作業員", "", "人", "1", "1");
        AddName("Z001", "生コンクリート", "18-8-40", "m3", "", "");
        AddName("M001", "バックホウ", "0.8m3", "日", "", "");
    }

    TFieldRecord Package() const
    {
        TFieldRecord p(TableDefMSP());
        SetField(p, "DMSTTANKA", 10000);
        SetField(p, "DROUMUKR", 50);
        SetField(p, "CROUMUCD1", QStringLiteral("R001"));
        SetField(p, "DROUMUMSTTANKA1", 20000);
        SetField(p, "DROUMUKR1", 25);
        SetField(p, "DZAIRYOKR", 25);
        SetField(p, "CZAIRYOCD1", QStringLiteral("Z001"));
        SetField(p, "DZAIRYOMSTTANKA1", 4000);
        SetField(p, "DZAIRYOKR1", 12.5);
        SetField(p, "CZAIRYOKANRIHI1", QStringLiteral("2"));
        SetField(p, "DKIKAIKR", 12.5);
        SetField(p, "CKIKAICD1", QStringLiteral("M001"));
        return p;
    }
    // A package row with its block and its lower rows filled.
    TVstNode *PackageRow()
    {
        TVstNode *node = sheet.Add(nullptr, QStringLiteral("CB001"));
        TSbtItem &item = *node->DataAs<TSbtItem>();
        TRPModule engine;
        WritePackageBlock(Package(), item.Body, engine, {});
        TXMLNode *block = PackageOf(item);
        // Beyond the six labour slots: counted, never priced.
        TXMLNode *extra = item.Body.AddNode(block, {kPackageLabour});
        item.Body.WriteInteger(extra, 7, QStringLiteral("%sp_no"));
        item.Body.WriteString(extra, QStringLiteral("R001"), QStringLiteral("%sp_cd"));
        Module().FillRows(node);
        return node;
    }
    TSPModule &Module(const char *date = "20240601")
    {
        tool = std::make_unique<TDbTblTool>(&db);
        module = std::make_unique<TSPModule>();
        module->Rounding = TSPRounding{};
        module->Setup(sheet, &sheet.view, *tool, QString::fromLatin1(date), QStringLiteral("27000"),
                      150);
        return *module;
    }
    static void Price(TVstNode *node, const char *code, Extended price, bool supplied = false)
    {
        for (int i = 0; i < node->ChildCount(); ++i) {
            TSbtItem *c = node->Child(i)->DataAs<TSbtItem>();
            if (c->Sub.Code == QLatin1String(code)) {
                c->Tanka[0][calcsheets::dvDspTnk] = price;
                c->Komk.SFlg = supplied;
            }
        }
    }

    FakeSheet sheet;
    std::unique_ptr<TDbTblTool> tool;
    std::unique_ptr<TSPModule> module;
};

} // namespace zqtest
