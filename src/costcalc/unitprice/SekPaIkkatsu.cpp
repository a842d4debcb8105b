#include "costcalc/unitprice/SekPaIkkatsu.h"

#include "controls/TrNodeRules.h"
#include "costcalc/printouts/LibSekPaPrnOpt.h"
#include "costcalc/unitprice/CalPMasterRefresh.h"
#include "costcalc/unitprice/CalPWork.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterLookups.h"
#include "database/MasterTables.h"
#include "foundation/DateUtil.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/ZQResource.h"
#include "foundation/ZQTypes.h"
#include "mainwindow/InstallOptions.h"
#include "mainwindow/VstCalcTree.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

#include <optional>

namespace zq::unitprice {

namespace {

constexpr int kPriceSheetEditor = 897; // 代価表

int Field(TMyTbl &table, const char *name)
{
    return table.IndexOfField(QString::fromLatin1(name));
}

// The name after the code of a "code：name" list text.
QString NameOf(const QString &text)
{
    const QStringList parts = text.split(u'：');
    return parts.size() > 1 ? parts[1] : text;
}

// The first 代価表 among the node's sheets.
TLsObj *FirstPriceSheet(const TTrObj &obj)
{
    if (!obj.LsList)
        return nullptr;
    for (int i = 0; i < obj.LsList->Count(); ++i)
        if (TLsObj *sheet = obj.LsList->GetItem(i);
            sheet && SheetKindEditor(sheet->LsTyp) == kPriceSheetEditor)
            return sheet;
    return nullptr;
}

int SubtreeCount(const TVstNode *node)
{
    int count = 1;
    for (int i = 0; i < node->ChildCount(); ++i)
        count += SubtreeCount(node->Child(i));
    return count;
}

} // namespace

TSekPaIkkatsu::TSekPaIkkatsu(TDbZQ &db)
    : m_db(db)
{
}

void TSekPaIkkatsu::Setup(TVstDisp *tree, TVstNode *start, int mode)
{
    m_tree = tree;
    m_start = start;
    m_mode = mode;
    TFSekoChikuItem district;
    {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        if (ReadAttributeRecord(*attributes)) {
            Date = YmdToDateEdit(attributes->GetString(Field(*attributes, "KOJIPLANYMD")));
            KojiUpCount = attributes->GetSmallint(Field(*attributes, "KOJIUPCOUNT"));
            GetSekoChiku(&*attributes, district);
        }
    }
    ShowDistrict(district);
    SetupDistrict = District();
}

void TSekPaIkkatsu::FillKen()
{
    KenTexts.clear();
    KenCodes.clear();
    ChikuKenCodes.clear();
    FillKenLists(m_db, &KenTexts, &ChikuKenCodes, &KenCodes, DateEditToYmd(Date));
}

void TSekPaIkkatsu::FillChiku()
{
    ChikuTexts.clear();
    ChikuCodes.clear();
    ChikuIndex = -1;
    if (const QString ken = KenCodes.value(KenIndex); !ken.isEmpty())
        FillChikuLists(m_db, &ChikuTexts, &ChikuCodes, ken, DateEditToYmd(Date));
}

void TSekPaIkkatsu::ShowDistrict(const TFSekoChikuItem &district)
{
    FillKen();
    KenIndex = district.KenCode.isEmpty() ? -1 : int(KenCodes.indexOf(district.KenCode));
    FillChiku();
    ChikuIndex = district.ChikuCode.isEmpty() ? -1 : int(ChikuCodes.indexOf(district.ChikuCode));
}

void TSekPaIkkatsu::SelectKen(int index)
{
    KenIndex = index >= 0 && index < KenCodes.size() ? index : -1;
    FillChiku();
}

void TSekPaIkkatsu::SelectChiku(int index)
{
    ChikuIndex = index >= 0 && index < ChikuCodes.size() ? index : -1;
}

TFSekoChikuItem TSekPaIkkatsu::District() const
{
    return {KenCodes.value(KenIndex), ChikuKenCodes.value(KenIndex), ChikuCodes.value(ChikuIndex)};
}

void TSekPaIkkatsu::SetDate(const QString &text)
{
    const QString date = YmdToDateEdit(DateEditToYmd(text));
    if (date == Date)
        return;
    Date = date;
    // A changed design keeps its district unless it may be changed here.
    ShowDistrict(KojiUpCount == 0 || DistrictChangeAllowed() ? District() : SetupDistrict);
}

bool TSekPaIkkatsu::DistrictChangeAllowed() const
{
    return KojiUpCount < 1 || SetupDistrict.KenCode.isEmpty() || SetupDistrict.ChikuCode.isEmpty();
}

void TSekPaIkkatsu::FillPrintList(printouts::TSekPaPrnOptList_IKT &list) const
{
    list.Clear();
    printouts::TSekPaPrnOptItem_IKT *item = list.AddItem();
    item->TekiyoYMD = DateEditToYmd(Date);
    item->SekoKen = NameOf(KenText());
    item->SekoChiku = ChikuText().isEmpty() ? QString() : NameOf(ChikuText());
}

void TSekPaIkkatsu::Start(ISekPaIkkatsuProgress &progress)
{
    const QString ymd = DateEditToYmd(Date);
    if (ymd.isEmpty())
        throw EZQError(QStringLiteral("適用年月日は必ず選択してください。"));
    if (KenText().isEmpty() || ChikuText().isEmpty())
        throw EZQError(QStringLiteral("施工地区は必ず選択してください。"));
    {
        TDbTblTool tool(&m_db);
        tool.SetWorkNo(m_db.WorkId());
        TPooledTable<TTblATW> pooled(tool, std::nullopt, true);
        TTblATW &attributes = *pooled;
        attributes.SelectIndex(0);
        attributes.First();
        if (attributes.Eof())
            throw EZQError(
                QStringLiteral("作業用ファイルが壊れています。[%1]").arg(attributes.TableName()));
        attributes.ReadRecord();
        attributes.Edit();
        if (ChangeDate)
            for (const char *name : {"KOJIPLANYMD", "KOJITANKAYMD", "KOJIBUGAKYMD"})
                attributes.SetString(Field(attributes, name), ymd);
        if (ChangeDistrict)
            SetSekoChiku(&attributes, District());
        attributes.Post();
        m_db.Modified = true;
    }
    UpdateSheets(progress);
}

void TSekPaIkkatsu::UpdateSheets(ISekPaIkkatsuProgress &progress)
{
    const QString ymd = DateEditToYmd(Date);
    const TFSekoChikuItem district = District();
    if (!m_tree)
        return;
    TVstNode *first = m_start ? m_start : m_tree->Tree().GetFirst();
    TVstNode *end = m_start ? m_start->GetNextBranch() : nullptr;
    progress.Start(m_start ? SubtreeCount(m_start) : m_tree->Tree().GetTotalCount());
    const auto finish = qScopeGuard([&] {
        progress.Message(QString());
        progress.Finish();
    });
    const TZQResource *resource = ZQResource();
    const bool trackWork = resource && ReadInstallOptions(*resource).OptQZQMode;
    for (TVstNode *node = first; node && node != end; node = node->GetNext()) {
        const TTrObj *obj = m_tree->Record(node);
        if (obj && obj->TrLvl == 4) {
            progress.Message(obj->TrNam);
            if (TLsObj *sheet = FirstPriceSheet(*obj); sheet && SheetNeedsUpdate(*sheet)) {
                TCalPWork work(m_db, *sheet, trackWork);
                const TVstCalcTree tree(*m_tree);
                if (work.Open(&tree, node))
                    RefreshMasterPrices(work, ymd, district);
            }
        }
        progress.Step();
    }
}

bool TSekPaIkkatsu::SheetNeedsUpdate(TLsObj &sheet)
{
    TDbTblTool tool(&m_db);
    tool.SetWorkNo(m_db.WorkId());
    if (m_mode == 2) {
        TPooledTable<TTblATW> attributes(tool, std::nullopt, true);
        if (!ReadAttributeRecord(*attributes) ||
            !HasTankaChikuMismatch(tool, *attributes, sheet.LsNo))
            return false;
        sheet.LsMrk |= 4;
        return true;
    }
    TPooledTable<TTblTLW> pooled(tool, std::nullopt, true);
    TTblTLW &rows = *pooled;
    rows.SelectIndex(1);
    rows.SetRange({sheet.LsNo}, {sheet.LsNo});
    const auto unrange = qScopeGuard([&] { rows.CancelRange(); });
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.ReadRecord();
        if (rows.GetInteger(tlwDELCOUNT) == 0 && !IsTLWRootRow(rows))
            return true;
    }
    return false;
}

} // namespace zq::unitprice
