/*
 * Moves the items of a price sheet to another master date and district, and rebuilds the rows that
 * depend on it. The run has three steps that share two lists: refreshing the items fills Versions
 * and Reloads, handling the versions settles each changed composite and edits Reloads, and the
 * reload works off what remains. The steps must keep this order, because composites whose answers
 * do not carry over lose their rows and must not be reloaded. Items fixed by an earlier revision
 * and special items keep their data.
 */
#include "costcalc/unitprice/CalPMasterRefresh.h"

#include "costcalc/productivity/AnswerRemap.h"
#include "costcalc/productivity/STModule.h"
#include "costcalc/unitprice/CalPItemLook.h"
#include "costcalc/unitprice/CalPServices.h"
#include "costcalc/unitprice/CalPSheet.h"
#include "costcalc/unitprice/CalPWork.h"
#include "database/DbTblTool.h"
#include "database/DesignTables.h"
#include "database/MasterCaches.h"
#include "database/MasterTables.h"
#include "formula/rules/ItemCodes.h"
#include "formula/rules/KikaiSonryo.h"
#include "formula/rules/ProjectCosts.h"
#include "formula/rules/TankaList.h"
#include "foundation/DateUtil.h"
#include "foundation/Labels.h"
#include "foundation/LibNumber.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace zq::unitprice {

using namespace Qt::StringLiterals;
using namespace calcsheets;

namespace {

// Written both to the item's document and to its condition status by AskForConditions.
constexpr int kConditionsToCheck = -1103;

// A composite whose productivity standard changed version, with the two version keys.
struct TVersionChange
{
    TVstNode *Node = nullptr;
    QString NewStart, OldStart;
};

// The names-master fields the refresh takes.
struct TNameFields
{
    // Field positions in the names master, looked up once per run instead of for every item.
    int Code, Name, Kikaku, Tani, Correction;
};

// State of one refresh. Versions and Reloads hold plain node pointers, so a node that is removed
// has to leave both lists first.
class TRefreshRun
{
public:
    TRefreshRun(TCalPServices &services, const QString &date, const TFSekoChikuItem &district)
        : m_services(services)
        , m_sheet(services.Sheet)
        , m_tool(*services.Sheet.Tool)
        , m_date(date)
        , m_district(district)
    {
        // The caller admits price sheets only, so this is fixed. Mode 1 makes the state images
        // follow the management-cost class.
        m_facts.PriceSheet = true;
        m_facts.Revised = m_sheet.Project.Revised();
        m_facts.DruvoMode = 1;
        m_facts.EstimateClass = !m_sheet.Project.SekiKubn.isEmpty();
        m_group = qint16(GyomuKbnGroup(m_sheet.Project.SystemKubn));
        TPooledTable<TTblATW> attributes(m_tool, std::nullopt, true);
        // These dates decide in RefreshItem which items of a revised design keep their own master
        // date.
        GetKeiyakuYmdList(m_tool, ReadAttributeRecord(*attributes) ? &*attributes : nullptr,
                          m_contractDates, false);
        TPooledTable<TTblMME> names(m_tool, std::nullopt, true);
        const auto field = [&](const char *name) {
            return names->IndexOfField(QLatin1String(name));
        };
        m_fields = {field("CCD"), field("VNAME"), field("VKIKAKU"), field("VTANI"),
                    field("CHOSEIFLG")};
    }

    bool Changed = false;
    std::vector<TVersionChange> Versions; // V
    std::vector<TVstNode *> Reloads;      // X

    void RefreshItems()
    {
        for (TVstNode *node : m_sheet.AllNodes())
            if (TSbtItem *item = TCalPSheet::ItemOf(node);
                item && !IsSpecialItemCode(item->Sub.Code) && !m_sheet.IsUpdatedItem(*item))
                RefreshItem(node, *item);
    }

    // Composites whose answers did not carry over whole lose their rows and ask for their
    // conditions again; the others are rebuilt from the masters.
    void HandleVersions(
        const std::function<Extended(TSbtItem &, const QString &, const QString &)> &remap)
    {
        // The size is read on each pass and the entry is copied, because DropRows may erase later
        // entries and move the vector's contents.
        for (size_t i = 0; i < Versions.size(); ++i) {
            const TVersionChange change = Versions[i];
            TSbtItem &item = *TCalPSheet::ItemOf(change.Node);
            // Without a remap function the similarity is 0, so every changed composite is asked
            // for its conditions again.
            const Extended similarity = remap ? remap(item, change.NewStart, change.OldStart) : 0;
            // Only a full match of 100 keeps the rows; 99.5 already drops them.
            if (std::fabs(similarity - 100) > 1e-10L) {
                DropRows(change.Node, i);
                AskForConditions(item);
                // Calculated after the rows are gone, so the composite now counts as having no
                // price, and the totals below work on the emptied subtree.
                CalcItemNode(m_facts, item);
                m_services.Price.CalcSubtreeTotals(change.Node);
                // Another composite with the same handled node may have put it on the reload list;
                // a reload now would bring rows back before the conditions are answered.
                std::erase(Reloads, change.Node);
            } else {
                CalcItemNode(m_facts, item);
                AddOnce(Reloads, change.Node);
            }
        }
    }

    void ReloadRows()
    {
        // In force for all the reloads, so that rows are built anew by the productivity module.
        const TForceModuleRebuild force;
        for (TVstNode *node : Reloads)
            m_services.LoadNodeRows(node);
    }

private:
    TCalPServices &m_services;
    TCalPSheet &m_sheet;
    TDbTblTool &m_tool;
    const QString m_date;
    const TFSekoChikuItem m_district;
    TCalPSheetFacts m_facts;
    qint16 m_group = 0;
    QStringList m_contractDates;
    TNameFields m_fields{};

    static void AddOnce(std::vector<TVstNode *> &nodes, TVstNode *node)
    {
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
    }

    // The node whose rows the productivity module builds: the item's, or the nearest
    // composite ancestor's that no composite lies above.
    TVstNode *HandledNode(TVstNode *node) const
    {
        while (m_sheet.IsUnderComposite(node))
            node = node->GetParent();
        return node;
    }

    QString Version(const QString &code, const QString &date) const
    {
        QString start;
        GetBugakStartYmd(m_tool, m_group, m_sheet.Project.JichitaiCode, code, date, start);
        return start;
    }

    // Compares the start of the standard valid at the old and the new date. A difference is
    // recorded for the handled node, and the first one found for it stays. With an unchanged
    // standard the node is only reloaded, and only when HasSikiFlag8 holds for that version.
    void NoteVersion(TVstNode *node, const QString &code, const QString &oldDate,
                     const QString &newDate)
    {
        const QString a = Version(code, oldDate);
        // Equal dates give the same version, which saves the second lookup.
        const QString b = newDate == oldDate ? a : Version(code, newDate);
        TVstNode *handled = HandledNode(node);
        if (a != b) {
            const bool listed = std::any_of(Versions.begin(), Versions.end(),
                                            [&](const auto &v) { return v.Node == handled; });
            if (!listed)
                Versions.push_back({handled, b, a});
        } else if (!b.isEmpty() &&
                   HasSikiFlag8(m_tool, m_group, m_sheet.Project.JichitaiCode, code, b)) {
            AddOnce(Reloads, handled);
        }
    }

    void RefreshItem(TVstNode *node, TSbtItem &item)
    {
        TZryObj &s = item.Sub;
        // Copied because mstymd is overwritten below, while the price resolution still needs the
        // former date.
        const QString oldDate = s.mstymd;
        // In a revised design an item dated on one of the contract dates stays at that date; every
        // other item moves to the new one.
        const QString newDate =
            m_facts.Revised && m_contractDates.contains(oldDate) ? oldDate : m_date;
        const QString key = ToMasterYmd(newDate);
        if (TCalPSheet::IsCompositeItem(node))
            NoteVersion(node, s.Code, oldDate, newDate);
        s.mstken = m_district.ChikuKenCode;
        s.mstcik = m_district.ChikuCode;
        s.mstymd = newDate;
        // Before the pricing, since the lookups below use the name, 規格 and unit set here. Items
        // with a registered code keep their own texts.
        if (!IsTorokuCode(s.Code))
            RefreshNames(item, key);
        // Composites and items whose code carries no price get zero and are not looked up.
        if (TCalPSheet::IsCompositeItem(node) || !IsPricedCode(s.Code)) {
            s.msttnk = 0;
            item.Tanka[0].InpTnk = u"0"_s;
        } else {
            s.msttnk = GetTanka(m_tool, s.Code, s.Tani, &item.Body, s.mstken, s.mstcik, newDate);
            // The typed price so far and the old date go in too, so the result can depend on more
            // than the master price.
            item.Tanka[0].InpTnk = FloatToPlainStr(
                ResolveTanka(m_tool, s.Code, newDate, s.Name, s.Kika, s.Tani, nullptr, s.msttnk,
                             StrToFloatSafe(item.Tanka[0].InpTnk), oldDate));
        }
        Changed = true;
    }

    void RefreshNames(TSbtItem &item, const QString &key)
    {
        const TRecMME *name = m_sheet.NameRecord(item.Sub.Code, key);
        // An item the names master does not know at this date keeps its texts, unit and correction
        // flag.
        if (!name)
            return;
        TZryObj &s = item.Sub;
        const QString code = name->Str(m_fields.Code);
        const QString vName = name->Str(m_fields.Name);
        const QString vKikaku = name->Str(m_fields.Kikaku);
        if (IsSekoCode(code)) {
            // For these codes the 規格 becomes part of the name: name "A" and 規格 "B" give "A B", and
            // the item's own Kika is not touched.
            s.Name = vKikaku.trimmed().isEmpty() ? vName : vName + u" "_s + vKikaku;
        } else {
            s.Name = vName;
            s.Kika = vKikaku;
        }
        const QString unit = name->Str(m_fields.Tani);
        // With a machine correction set, the unit is a label built from the master unit, the
        // correction and the machine class.
        s.Tani = s.KikaiHosei01.isEmpty()
                     ? unit
                     : GetKyoyoLabel(unit, s.KikaiHosei01, GetKikaiKubn2(m_tool, code, key));
        s.hoseitaiflg = name->Str(m_fields.Correction);
        // Set last, because the caption is built from the refreshed item.
        if (item.Node)
            item.Node->SetText(TCalPSheet::Caption(item));
    }

    // Every descendant of Node goes; later version entries and reloads of them with it.
    void DropRows(TVstNode *node, size_t at)
    {
        while (node->ChildCount() > 0) {
            TVstNode *child = node->GetLastChild();
            // Clears the whole subtree out of the lists before RemoveNode, which would leave them
            // pointing to removed nodes.
            m_sheet.LvlItem.IterateSubtree(child, false, [&](TVstNode &n, bool &) {
                std::erase(Reloads, &n);
                // Entries up to At have had their turn and stay, which keeps the index of the
                // caller's loop valid.
                for (size_t j = at + 1; j < Versions.size(); ++j)
                    if (Versions[j].Node == &n)
                        Versions.erase(Versions.begin() + std::ptrdiff_t(j--));
            });
            m_sheet.RemoveNode(child);
        }
    }

    void AskForConditions(TSbtItem &item)
    {
        TXMLTag &doc = item.Body;
        TXMLNode *root = doc.ForceRoot();
        doc.WriteString(doc.ForceNode(root, {u"%blst_data"_s}), QString::number(kConditionsToCheck),
                        u"%st_jsts"_s);
        SetItemConditionStatus(item, kConditionsToCheck);
        if (IsPackageComposite(&item))
            doc.DeleteNode(root, {u"%blsp_data"_s});
        doc.DeleteNode(root, {u"%blktankakeiyaku"_s});
        doc.DeleteNode(root, {u"%blztankakeiyaku"_s});
        // The prices belonged to the dropped rows, so all of them are reset together with the
        // stored price nodes.
        item.Tanka = {};
    }
};

} // namespace

bool TCalPMasterRefresh::RefreshMasterPrices(const QString &date, const TFSekoChikuItem &district)
{
    TCalPSheet &sheet = Services.Sheet;
    // Nothing is touched unless the sheet is a price table with a root, a table tool and at least
    // one item.
    if (!sheet.IsPriceTable() || !sheet.Root || !sheet.Tool || sheet.LvlItem.TopCount() == 0)
        return false;
    // A design without a plan date would lose every item's master date and price; one without
    // its masters has nothing to take.
    if (!QDate::fromString(date, u"yyyyMMdd"_s).isValid() ||
        !sheet.Tool->TableExists<TTblMME>(std::nullopt) ||
        !sheet.Tool->TableExists<TTblMBA>(std::nullopt))
        return false;
    TRefreshRun run(Services, date, district);
    run.RefreshItems();
    run.HandleVersions(RemapAnswers);
    run.ReloadRows();
    // Changed means that at least one item was processed, not that a value differs, so such a run
    // is saved as well.
    if (run.Changed && Services.Save)
        Services.Save();
    return run.Changed;
}

bool RefreshMasterPrices(TCalPWork &work, const QString &date, const TFSekoChikuItem &district)
{
    TCalPMasterRefresh refresh(work.Services);
    const TCalPSheet &sheet = work.Model;
    // Ties the remapping to the sheet's municipality and work group. The version keys are set on
    // the item before the answers are remapped, and the similarity returned decides in
    // HandleVersions whether the rows survive.
    refresh.RemapAnswers = [&sheet](TSbtItem &item, const QString &newStart,
                                    const QString &oldStart) {
        SetItemVersionKeys(item, newStart, oldStart);
        return RemapConditionAnswers(*sheet.Tool, item, sheet.Project.JichitaiCode,
                                     GyomuKbnGroup(sheet.Project.SystemKubn));
    };
    return refresh.RefreshMasterPrices(date, district);
}

} // namespace zq::unitprice
