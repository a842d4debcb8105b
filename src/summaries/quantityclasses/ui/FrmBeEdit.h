#pragma once
// The attached-sheet designer (数量集計表作成): one 別紙 of the open design in a book in design
// mode under the design's head, its cells, sizes, rows and columns edited and stored back as the
// sheet's text.
#include "summaries/quantityclasses/BeEdit.h"
#include "summaries/quantityclasses/ui/ClassTableForm.h"

class QLabel;

namespace zq {

class TDbZQ;
class TSkParm;
class TVstDisp;
struct TTrObj;

class TFrmBeEdit : public TClassTableForm
{
    Q_OBJECT
public:
    explicit TFrmBeEdit(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmBeEdit() override;

    // Loads the sheet of Code; false (after saying so) when it is no longer there, and the
    // designer is not to be shown. Lines it cannot read are named; a text with counts the
    // sheet cannot take leaves the starting sheet.
    bool Setup(TVstDisp *disp, TTrObj *trObj, TSkParm *parm, qint32 code, qint32 flag);
    int Execute(QWidget *sel);
    // Builds the text and stores the record.
    void SaveSheet();
    bool SaveTable() override;
    bool Saved() const { return m_saved; }
    const TBeRecord &Record() const { return m_record; }

    QLabel *PnlKojiName = nullptr, *PnlKojiJigo = nullptr, *PnlKojiKubn = nullptr;
    QAction *MIColBar = nullptr, *MIRowBar = nullptr;
    QMenu *PopupMenu = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void Closing() override;
    void TextsChanged() override;

private:
    void CreateMenus();
    void ApplyColors();
    void NewAttachSheet();
    void ShowHeader();

    TDbZQ &m_db;
    TBeRecord m_record;
    qint32 m_flag = 0;
    bool m_saved = false;
    bool m_firstShow = true;
    bool m_placementLoaded = false;
};

} // namespace zq
