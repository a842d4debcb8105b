#pragma once
// The choice of another database when the registered one cannot be reached at start-up.
#include "foundation/ui/FormEx.h"

#include <QStringList>

class QListWidget;
class QPushButton;

namespace zq {

class TFrmAliasChoice : public TFormEx
{
public:
    // Aliases: the names offered; Failed: the one that could not be reached.
    TFrmAliasChoice(const QStringList &aliases, const QString &failed, QWidget *owner = nullptr);
    // The chosen alias; empty when the user ends the program instead.
    QString Execute();

    QListWidget *LstAlias = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
};

} // namespace zq
