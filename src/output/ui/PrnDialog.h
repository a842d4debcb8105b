#pragma once
// The print dialog "印刷": the printer with its status, its settings, the page range, the copies
// and collation, and the start page and serial numbers of a print run. Callers set the option
// set before Execute; the start page number can come from the design and go back into it.
#include "foundation/ui/FormEx.h"
#include "output/PrnPages.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zq {

class TDbZQ;
class TEditUpDown;

// Options of the print dialog.
enum TPrnDialogOption : uint16_t {
    poPageNums = 0x0002,        // ページ指定 may be chosen
    poSelection = 0x0004,       // 選択した部分 may be chosen
    poNoCopies = 0x0040,        // copies fixed at one
    poNoStartPageNo = 0x0080,   // no start page number (0)
    poNoStartSerial = 0x0100,   // no start serial number (0)
    poDesignStartPage = 0x0200, // start page number from and back to the design
};

// Where the design keeps its start page number.
class IPrnStartPageStore
{
public:
    virtual ~IPrnStartPageStore() = default;
    virtual int GetPrintStartPage() = 0;
    virtual void SetPrintStartPage(int page) = 0;
};

// The start page number of the open design.
class TDesignStartPage : public IPrnStartPageStore
{
public:
    explicit TDesignStartPage(TDbZQ &db)
        : m_db(db)
    {
    }
    int GetPrintStartPage() override;
    void SetPrintStartPage(int page) override;

private:
    TDbZQ &m_db;
};

// A page or serial number edit with its up-down buttons from Min to Max, showing 1: typed
// characters other than digits are dropped, Backspace and Delete edit.
TEditUpDown *NewPageNumberEdit(int min, int max);

class TPrnDialog : public TFormEx
{
    Q_OBJECT
public:
    explicit TPrnDialog(QWidget *owner = nullptr);
    ~TPrnDialog() override;

    uint16_t Options = 0;
    // Needed for poDesignStartPage (not owned).
    void SetStartPageStore(IPrnStartPageStore *store) { m_store = store; }

    // Lists the printers, shows the chosen one, applies the options, checks すべて and shows the
    // dialog modally; true when it ended with OK.
    bool Execute();
    // Start serial number (0 with poNoStartSerial) and start page number (0 with
    // poNoStartPageNo).
    TStartInfo GetPrnStartInfo() const;
    int GetCopies() const;
    bool IsCollated() const;
    int GetFromPage() const;
    int GetToPage() const;
    int RangeChoice() const { return m_range; }
    // What the page loop reads.
    TPrnChoice PrintChoice() const;
    // Stores what closing stores, then closes.
    void done(int result) override;

    QComboBox *PrinterLst;
    QPushButton *BtnProperty;
    QLabel *PrnStatus;
    QLabel *PrnDevice;
    QLabel *PrnPort;
    QLabel *PrnComment;
    QCheckBox *PrintToFile;
    QRadioButton *PrintAll;
    QRadioButton *PrintSelect;
    QRadioButton *PrintUser;
    TEditUpDown *EdtFromPage;
    TEditUpDown *EdtToPage;
    QLabel *LblFromPage;
    QLabel *LblToPage;
    TEditUpDown *EdtCopies;
    QLabel *LblCopies;
    QCheckBox *ChkCollate;
    QLabel *ImgCollate;
    QLabel *LblStartPageNo;
    TEditUpDown *EdtStartPageNo;
    QLabel *LblStartPageUnit;
    QLabel *LblStartPageRange;
    QLabel *LblStartSerial;
    TEditUpDown *EdtStartSerial;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TEditUpDown *NumberEdit(int min, int max);
    void PrinterLstChange();
    void SetRange(int range);
    void UpdateRangeControls();
    void UpdateCollate();
    void ApplyOptions();

    IPrnStartPageStore *m_store = nullptr;
    int m_range = prAll;
};

} // namespace zq
