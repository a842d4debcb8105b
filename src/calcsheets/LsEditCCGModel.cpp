// The general-table settings read from and stored into the table's rows.
#include "LsEditCCGModel.h"

#include "CalcItem.h"
#include "database/DbZQ.h"
#include "database/DesignTables.h"
#include "foundation/ErrorLog.h"
#include "foundation/LibText.h"
#include "foundation/SheetKinds.h"
#include "foundation/TreeRecords.h"
#include "foundation/XMLTag.h"
#include "foundation/ZQTypes.h"

#include <QScopeGuard>

namespace zq::calcsheets {

TLsEditCCGModel::TLsEditCCGModel(TDbZQ &db)
    : m_db(db)
{
}

void TLsEditCCGModel::Setup(const TLsEditInputs &inputs, uint8_t purpose)
{
    // The inputs hold pointers to the sheet, tree node and record, which must stay alive until
    // Store has run. The rows load first because the settings and the head values are both read
    // from their XML.
    m_in = inputs;
    m_purpose = purpose;
    m_rows.Load(m_db, *m_in.LsObj, m_in.CalcRec);
    const int kind = m_in.LsObj->LsTyp;
    TXMLTag &doc = SheetXml();
    m_settings.Load(doc, m_in.Mode != 1);

    m_layout = TLsEditLayout();
    ArrangeHeadStyles(m_layout, m_in.TrObj);
    m_layout.OkCaption = QStringLiteral("ＯＫ");
    m_layout.WindowCaption =
        Rounding() ? QStringLiteral("丸め設定") : QStringLiteral("計算書の設定");
    m_layout.PageCaption = Rounding() ? QStringLiteral("計算書情報") : QStringLiteral("様式設定");

    m_values = TLsEditValues();
    m_values.TypeName = SheetKindName(kind, 0xFFF000);
    m_values.ListName = m_rows.Sheet.GetString(slwLISTNAME);
    LoadHeadValues(m_values, kind, doc, m_in.TrObj, m_in.Mode);
    // Style 1 needs a tree node, so any other code, or a missing node, falls back to 0, the style
    // for which NameMissing requires a name.
    if (m_values.HeaderStyle != 1 || !m_in.TrObj)
        m_values.HeaderStyle = 0;
}

bool TLsEditCCGModel::PageEditable() const
{
    // This compares object pointers. Only an embedded purpose on the editor's own sheet object
    // locks the page.
    return m_in.EditorLsObj != m_in.LsObj || m_purpose != cpEmbedded;
}

bool TLsEditCCGModel::KikaForStyle1() const
{
    return m_in.TrObj && m_in.TrObj->TrLvl >= 1;
}

bool TLsEditCCGModel::NameMissing() const
{
    // A name made up only of blanks and tabs counts as empty.
    return !Rounding() && m_values.HeaderStyle == 0 &&
           TrimChars(m_values.ListName, kBlanks + QStringLiteral("\t")).isEmpty();
}

void TLsEditCCGModel::StoreXml()
{
    TXMLTag &doc = SheetXml();
    // The dialog edits these head fields in m_values, so they are copied into m_settings before
    // its Store writes the document.
    m_settings.Tpna = TTpna{m_values.UserName, quint8(m_values.UserNameChecked ? 1 : 0)};
    m_settings.HeaderStyle = m_values.HeaderStyle;
    // The link list in use is edited as a copy, given back once everything is stored.
    TLnkCellList links;
    if (m_in.CalcRec)
        links.Assign(&m_in.CalcRec->Links);
    m_settings.Store(doc, m_in.CalcRec ? &links : nullptr);
    StoreHeadValues(m_values, doc, m_in.TrObj, true);
    m_rows.Sheet.SetRow(0);
    m_rows.Sheet.SetString(slwLISTNAME, m_values.ListName);
    m_rows.Sheet.SetXML(slwSUMLISTSANSIKI, &doc);
    if (m_in.CalcRec) {
        // The record gets its moved links only after its rows are stored, so an exception before
        // that leaves its link list as it was.
        m_rows.Store(m_db, *m_in.LsObj, m_in.CalcRec);
        m_in.CalcRec->Links.Assign(&links);
    }
}

void TLsEditCCGModel::Store()
{
    if (NameMissing())
        throw EZQError(kNameRequired);
    // A failure half way reads the rows again, so that a second OK starts from what is stored.
    auto reload = qScopeGuard([this] {
        // The guard may run during unwinding, where an escaping exception would end the program,
        // so a failed reload is only logged.
        try {
            m_rows.Load(m_db, *m_in.LsObj, m_in.CalcRec);
        } catch (...) {
            LogCurrentError("general-table settings: reading the table again");
        }
    });
    if (m_in.CalcRec) {
        StoreXml();
    } else {
        m_db.OpenWorkTables();
        // Destruction runs in reverse order: the transaction ends first, then the work tables
        // close, and the reload guard declared above runs last.
        const auto close = qScopeGuard([this] { m_db.CloseWorkTables(); });
        TMyTransaction tx(m_db);
        StoreXml();
        m_rows.Store(m_db, *m_in.LsObj, nullptr);
        tx.Commit();
    }
    reload.dismiss();
    // The sheet header changes only after the store succeeded, so a failure leaves it matching the
    // stored rows.
    m_in.LsObj->LsUserLNam = m_values.UserName;
    m_in.LsObj->LsUserLDef = m_values.UserNameChecked;
    m_in.LsObj->LsNam = m_values.ListName;
}

} // namespace zq::calcsheets
