#pragma once
// The attached-sheet selection (別紙接続リスト): the sheets a row can create, connect, disconnect,
// open or delete in one mode, the kinds that belong to the row's item marked, and the chosen
// operation carried out; creating and editing open the designer.
#include "foundation/ui/FormEx.h"
#include "summaries/quantityclasses/BeSel.h"

#include <memory>

class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace zq {

class TDbZQ;
class TVstDisp;

class TFrmBeSel : public TFormEx
{
    Q_OBJECT
public:
    explicit TFrmBeSel(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmBeSel() override;

    // Row: the summary row worked for; Attachments: its codes, changed in place; Changed
    // receives the codes touched.
    void Setup(TVstDisp *disp, const TSkRowObj *row, TSkParm &parm, int mode,
               QStringList &attachments, QStringList &changed);
    // Accepted after a create, connect, disconnect or edit; Rejected on Cancel, and always in
    // mode 9. Editing the row's only sheet opens the designer without showing the list.
    int Execute(QWidget *owner);
    // OK: the mode's operation on the selected entry; nothing without one.
    void ApplyChoice();
    TBeSelModel &Model() { return *m_model; }

    QTreeWidget *ListView = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QStatusBar *StatusBar = nullptr;

protected:
    void done(int result) override;

private:
    void Fill();
    int SelectedIndex() const;
    void OpenDesigner(qint32 code);
    void DeleteChosen(int index);

    TDbZQ &m_db;
    TVstDisp *m_disp = nullptr;
    std::unique_ptr<TBeSelModel> m_model;
    bool m_shown = false;
};

// Runs the selection for Row's attachments in Mode over Owner; true when it ended with OK.
bool RunBeSel(TDbZQ &db, TVstDisp *disp, const TSkRowObj &summaryRow, TSkParm &parm, int mode,
              QStringList &attachments, QStringList &changed, QWidget *owner);

} // namespace zq
