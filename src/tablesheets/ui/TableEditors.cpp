/*
 * Registers, for each table sheet type, a function that builds the matching form inside a
 * TTableEditor, so that the factory creates an editor only when a sheet of that type is opened.
 */
#include "tablesheets/ui/TableEditors.h"

#include "foundation/SheetKinds.h"
#include "mainwindow/DesignFormEditor.h"
#include "mainwindow/SheetDispatch.h"
#include "tablesheets/ui/FrmCalCCG.h"
#include "tablesheets/ui/FrmCalE.h"
#include "tablesheets/ui/FrmCalF.h"
#include "tablesheets/ui/FrmCalX.h"
#include "tablesheets/ui/FrmFree.h"

#include <memory>

namespace zq {

namespace {

template <class TForm> class TTableEditor : public TDesignFormEditor<TForm>
{
public:
    TTableEditor(TDbZQ &db, const TSheetEditorContext &context)
        : TDesignFormEditor<TForm>(std::make_unique<TForm>(&db), context)
    {
    }
};

template <class TForm> void RegisterTable(TSheetEditorFactory &editors, TDbZQ &db, int type)
{
    // The function keeps a reference to db, so db must outlive the registrations. The context
    // arrives with each call, and each call builds a new form.
    editors.Register(type, [&db](const TSheetEditorContext &context) {
        return std::unique_ptr<ISheetEditor>(std::make_unique<TTableEditor<TForm>>(db, context));
    });
}

} // namespace

void RegisterTableEditors(TSheetEditorFactory &editors, TDbZQ &db)
{
    // These types share one form class, so a change to TFrmCalX affects all seven.
    for (const int type : {769, 770, 771, 785, 803, 833, 849})
        RegisterTable<TFrmCalX>(editors, db, type);
    for (const int type : {801, 802})
        RegisterTable<TFrmCalF>(editors, db, type);
    RegisterTable<TFrmCalCCG>(editors, db, SheetKindEditor(0x462000));
    RegisterTable<TFrmCalE>(editors, db, 866);
    RegisterTable<TFrmFree>(editors, db, SheetKindEditor(skFreeForm));
}

} // namespace zq
