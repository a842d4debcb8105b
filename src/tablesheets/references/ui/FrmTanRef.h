#pragma once
// The standard drawing search "標準図集検索": the six levels of the collection as two drop-down
// lists and four list boxes that refill in cascade, the chosen sheet's figure in the viewer.
#include "LevelRefForm.h"
#include "tablesheets/references/TanRef.h"

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QPushButton;

namespace zq {

class TDbZQ;
class TFrmFIGView;
class TListBoxScr;
class TOLEContainerEx;
class TObjectContainer;
class TVstNode;

class TFrmTanRef : public TLevelRefForm
{
    Q_OBJECT
public:
    TFrmTanRef(TDbZQ &db, QWidget *owner = nullptr);
    ~TFrmTanRef() override;

    // Mode 0 the sheet settings, 1 the unit-quantity master commands, 2 the figure references;
    // Result receives the chosen sheet on 追　加.
    void Setup(TVstNode *node, int mode, TTanRefObj *result);

    QPushButton *BtnOK = nullptr, *BtnCancel = nullptr, *BtnTanFig = nullptr;
    TFrmFIGView *Viewer() const { return m_viewer.get(); }
    const TTanRefLevels *Levels() const { return m_levels.get(); }

    void BtnOKClick();
    // The figure of the chosen sheet's valid record, loaded into Into; false without one.
    bool LoadChosenFigure(TObjectContainer &into);

protected:
    void LevelChosen(int level, int index) override;

private:
    void ShowLevels(int from);
    void UpdateAddButton();
    void ShowItemFigure(const TTanRefItem &item);

    TDbZQ &m_db;
    int m_mode = 0;
    TTanRefObj *m_result = nullptr;
    QString m_city;
    QString m_date;
    std::unique_ptr<TTanRefLevels> m_levels;
    std::unique_ptr<TFrmFIGView> m_viewer;
    TOLEContainerEx *m_figure = nullptr; // hidden: figures are loaded here
};

// Runs the search over Owner: the chosen sheet, none when cancelled.
std::optional<TTanRefObj> SearchStandardDrawing(TDbZQ &db, TVstNode *node, int mode,
                                                QWidget *owner);
// The figure references of the formula sheets: the search in mode 2, then the figure of the
// chosen sheet loaded into Into; false when cancelled or when the valid record has none.
bool LoadStandardFigure(TDbZQ &db, TVstNode *node, QWidget *owner, TObjectContainer &into);

} // namespace zq
