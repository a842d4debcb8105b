/*
 * Lets the user match copied items to destination items in a grid and hands the choice back
 * through a vector the caller supplies. Setup has to run before the rows are filled or OK is
 * pressed, because both steps use the list it builds.
 */
#include "FrmCopyWizG.h"

#include "controls/ui/ImageLists.h"
#include "sheetgrid/ui/DesignSpred.h"

namespace zq {

TFrmCopyWizG::TFrmCopyWizG(QWidget *owner)
    : TFrmCopyWizBase(owner, QStringLiteral("FrmCopyWizG"), QStringLiteral("複写する細別の選択"),
                      QStringLiteral(" 一般計算書 "))
{
}

TFrmCopyWizG::~TFrmCopyWizG() = default;

void TFrmCopyWizG::Setup(const TLsObj *sheet, const std::vector<const TTrObj *> &sources,
                         std::vector<const TTrObj *> *result,
                         const std::vector<const TTrObj *> &destinations,
                         const TLsObj *destinationSheet)
{
    const QList<QIcon> &tree = ResImages(TResImageList::ImgTree16);
    // Index 15 needs at least 16 images; with fewer the icon stays as it was.
    if (tree.size() > 15)
        setWindowIcon(tree[15]);
    m_sheet = sheet;
    m_destinationSheet = destinationSheet;
    m_result = result;
    m_list = std::make_unique<TCopyWizList>(sources, destinations);
    PrepareBook(
        QStringLiteral("複写する細別の選択"),
        {QStringLiteral("複写元細別名[規格]"), QString(), QStringLiteral("複写先細別名[規格]")});
}

void TFrmCopyWizG::FillRows()
{
    ShowRows(m_list->Entries(), m_list->BuildRows(SelectedOnly()));
}

void TFrmCopyWizG::BtnOKClick()
{
    // Stores a choice still open in the cell editor, so that CurrentRows sees it.
    DesignBook->WorkGrid()->CommitEdit();
    if (m_result)
        *m_result = m_list->Result(CurrentRows());
    accept();
}

} // namespace zq
