#pragma once
// The general-table settings dialog ("計算書の設定", and "丸め設定" for rounding only) without
// its window: the table's rows read from the work tables or from an embedding formula sheet's
// record, the items, page and header labels (TLsEditCCG), the user label, list name and header
// style, which controls the purpose and the sheet offer, and the store of OK.
#include "LsEditCCG.h"
#include "SheetSettings.h"

namespace zq {

class TDbZQ;

namespace calcsheets {

// What the dialog is opened for.
enum TLsEditCCGPurpose : uint8_t {
    cpEmbedded = 0, // settings of a table in a formula sheet
    cpImported = 1, // settings of a table just read from a file
    cpRounding = 2  // the items' rounding only
};

class TLsEditCCGModel
{
public:
    explicit TLsEditCCGModel(TDbZQ &db);

    void Setup(const TLsEditInputs &inputs, uint8_t purpose);
    const TLsEditInputs &Inputs() const { return m_in; }
    uint8_t Purpose() const { return m_purpose; }
    bool Rounding() const { return m_purpose == cpRounding; }
    // Paper, orientation, item count, header lines and the item types may be changed: the table
    // is not the sheet of the editor that opened the dialog, or it was read from a file.
    bool PageEditable() const;
    // The 規格 lines go with header style 1.
    bool KikaForStyle1() const;

    TLsEditCCG &Settings() { return m_settings; }
    const TLsEditCCG &Settings() const { return m_settings; }
    const TLsEditLayout &Layout() const { return m_layout; }
    TLsEditValues &Values() { return m_values; }
    const TLsEditValues &Values() const { return m_values; }

    // The name row is shown (header style 0, not rounding only) and its name is empty.
    bool NameMissing() const;
    // Writes the settings into the sheet's row and stores it (in the caller's record, or into
    // the work tables in one transaction), then updates the sheet header. An empty name raises
    // EZQError with kNameRequired and stores nothing.
    void Store();

    TSettingsRows &Rows() { return m_rows; }
    TXMLTag &SheetXml() { return m_rows.Xml(); }

private:
    void StoreXml();

    TDbZQ &m_db;
    TLsEditInputs m_in;
    uint8_t m_purpose = cpEmbedded;
    TSettingsRows m_rows;
    TLsEditCCG m_settings;
    TLsEditLayout m_layout;
    TLsEditValues m_values;
};

} // namespace calcsheets
} // namespace zq
