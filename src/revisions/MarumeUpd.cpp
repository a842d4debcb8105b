/*
 * Rebuilds the stored rounding texts of the open design's tree rows and writes back the rows whose
 * texts change. Setup comes first, because Confirm and Execute both work through the tree it
 * stores. Confirm merely asks and returns a number that Execute does not check, so the caller has
 * to act on it. Execute opens the tables, loads the tree master once into members and walks the
 * tree, while UpdateNode merges and posts a single row.
 */
#include "revisions/MarumeUpd.h"

#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "database/MasterTables.h"
#include "database/TreeMaster.h"
#include "formula/Marume.h"
#include "foundation/MessageService.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "mainwindow/MainWork.h"
#include "mainwindow/VstDisp.h"

#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcMarumeUpd, "zq.revisions.marume", QtWarningMsg)

namespace zq {

namespace {

// MergeMarumeTexts compares its result with this text, which works because both come out of the
// same writer.
QString DefaultConvertText()
{
    TTrCnvMarume record;
    ReadTrCnvMarume(record, QString());
    QString text;
    WriteTrCnvMarume(record, text);
    return text;
}

QString DefaultRoundingText(const TTrObj &node)
{
    TMarume marume;
    ClearMarume(marume);
    QString text;
    WriteTrMarume(&node, marume, text);
    return text;
}

// Counts the nodes below Node, at any depth.
int CountBelow(const TVstNode *node)
{
    int count = 0;
    for (int i = 0; i < node->ChildCount(); ++i)
        count += 1 + CountBelow(node->Child(i));
    return count;
}

} // namespace

TMarumeTexts MergeMarumeTexts(const TTrObj &node, const TMarumeTexts &own,
                              const TMarumeTexts &listMaster, const TMarumeTexts &treeMaster)
{
    TTrCnvMarume convert;
    ReadTrCnvMarume(convert, QString());
    TMarume rounding;
    ClearMarume(rounding);
    // The order sets the precedence: later layers are read into the same records, over the earlier
    // ones. With own Convert A, an empty list master and tree master B, A is read, the middle
    // layer is skipped and B is read last. Convert and Rounding are decided separately, so they
    // may come from different layers.
    for (const TMarumeTexts *layer : {&own, &listMaster, &treeMaster}) {
        if (!layer->Convert.isEmpty())
            ReadTrCnvMarume(convert, layer->Convert);
        if (!layer->Rounding.isEmpty())
            ReadTrMarume(&node, rounding, layer->Rounding);
    }
    TMarumeTexts out;
    WriteTrCnvMarume(convert, out.Convert);
    WriteTrMarume(&node, rounding, out.Rounding);
    // Tested after all layers, so a master that spells out the defaults also ends up as an empty
    // text.
    if (out.Convert == DefaultConvertText())
        out.Convert.clear();
    if (out.Rounding == DefaultRoundingText(node))
        out.Rounding.clear();
    return out;
}

TMarumeUpd::TMarumeUpd() = default;
TMarumeUpd::~TMarumeUpd() = default;

void TMarumeUpd::Setup(TVstDisp &tree)
{
    m_tree = &tree;
    m_tool = std::make_unique<TDbTblTool>(&tree.Db());
}

int TMarumeUpd::Confirm()
{
    bool found = false;
    // Without an open work record found stays false, so that case ends in the same error message
    // as a master without matching rows.
    if (const std::optional<TWorkAttributes> work = ReadOpenWork(m_tree->Db())) {
        TPooledTable<TTblTRM> masters(*m_tool, std::nullopt, true);
        masters->SelectIndex(2); // system, municipality, names code ...
        const QVariantList key{work->SystemKubn, work->JichitaiCode};
        masters->SetRange(key, key);
        masters->First();
        found = !masters->Eof();
        masters->CancelRange();
    }
    if (!found) {
        Messages().Show(MsgKind::Error, MsgCaption(MsgKind::Error),
                        QStringLiteral("丸め設定の更新に利用可能なマスタがありません。"),
                        MsgButtons::Ok, MsgAnswer::Ok);
        return 2;
    }
    const MsgAnswer answer = Messages().Show(
        MsgKind::Confirm, MsgCaption(MsgKind::Confirm),
        QStringLiteral(
            "現在設定されている丸め設定を、%1マスタの丸め設定に更新します。\r\nよろしいですか？")
            .arg(QStringLiteral("最新の")),
        MsgButtons::YesNo, MsgAnswer::Yes);
    return answer == MsgAnswer::Yes ? 1 : 2;
}

void TMarumeUpd::Execute(IMarumeUpdProgress *progress)
{
    m_written = 0;
    TDbZQ &db = m_tree->Db();
    TTblLIM lists(&db);
    // Runs on exceptions too, and is set up before the tables open so that a failed opening is
    // also cleaned up. m_written is left alone, as Written() reports it after the run.
    const auto done = qScopeGuard([&] {
        m_masters.reset();
        m_list.reset();
        lists.Close();
        db.CloseWorkTables();
    });
    db.OpenWorkTables();
    db.TblTRW->SelectIndex(0);
    lists.Open();
    lists.SelectIndex(0);
    m_masters = std::make_unique<TMemNodeView>();
    m_list = std::make_unique<TMstLstTRM>();

    TVstNode *first = m_tree->FirstNode();
    if (progress)
        progress->Start(first ? CountBelow(first) + 1 : 1);
    TTblATW &attributes = *db.TblATW;
    m_category = attributes.GetSmallint(attributes.IndexOfField(QStringLiteral("GYOMUKUBN")));
    const int loaded =
        LoadTreeMasterFor(db, nullptr, m_masters.get(), m_list.get(), attributes, false);
    m_list->Sort();
    qCDebug(lcMarumeUpd) << "master rows:" << loaded;

    for (TVstNode *node = first; node; node = node->GetNext()) {
        if (progress)
            progress->Step(node->Text());
        UpdateNode(node, *db.TblTRW, lists);
    }
    qCDebug(lcMarumeUpd) << "rows written:" << m_written;
}

void TMarumeUpd::UpdateNode(TVstNode *node, TTblTRW &rows, TTblLIM &lists)
{
    const TTrObj *obj = m_tree->Record(node);
    if (!obj)
        return;
    const auto diagnose = [obj](const char *what) {
        qCDebug(lcMarumeUpd).noquote() << QStringLiteral("%1 [%2 / %3 %4]")
                                              .arg(QString::fromUtf8(what))
                                              .arg(obj->TrNo)
                                              .arg(obj->TrCode, obj->TrNam);
    };
    TMasterNode *master =
        FindTreeMasterNode(*m_masters, *m_list, obj->TrCode, m_category, obj->TrXml.get());
    const TMstItmTRM *item = master ? m_masters->Item(master) : nullptr;
    // A node without a master item keeps its row as it is, even when the list master has settings
    // for its group.
    if (!item) {
        diagnose("マスタがない");
        return;
    }
    TMarumeTexts listMaster;
    // A group without a list master row leaves both texts empty, and the merge then skips that
    // layer.
    if (lists.FindKey({SheetGroupCode(obj->TrGrp)})) {
        lists.ReadRecord();
        listMaster = {lists.GetString(limCONVERTTBL), lists.GetString(limMARUME)};
    }
    if (!rows.FindKey({obj->TrNo})) {
        diagnose("ツリーがない");
        return;
    }
    rows.ReadRecord();
    const TMarumeTexts own{rows.GetString(trwCONVERTTBL), rows.GetString(trwTREEMARUME)};
    const TMarumeTexts merged = MergeMarumeTexts(
        *obj, own, listMaster, {item->Str(trmCONVERTTBL), item->Str(trmTREEMARUME)});
    // An unchanged row is neither posted nor counted and keeps its rounding flag; the flag is
    // cleared only together with new texts.
    if (merged == own)
        return;
    rows.Edit();
    rows.SetString(trwCONVERTTBL, merged.Convert);
    rows.SetString(trwTREEMARUME, merged.Rounding);
    rows.SetFlag(trfRoundingChanged, 0);
    rows.Post();
    ++m_written;
}

} // namespace zq
