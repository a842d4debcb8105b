#pragma once
// What the attached-sheet selection (別紙接続リスト) does without its window: the candidates of a
// mode (master formats valid at the design's date, or the design's sheets), the kinds that belong
// to the row's item, and creating, connecting, disconnecting and deleting sheets on the database
// and on the row's code list.
#include <QString>
#include <QStringList>
#include <vector>

namespace zq {

class TDbTblTool;
class TDbZQ;
class TSkParm;
struct TSkRowObj;

// The modes of the selection.
enum TBeSelMode : int {
    bsmCreate = 0,
    bsmConnect = 1,
    bsmDisconnect = 2,
    bsmEdit = 3,
    bsmDelete = 9,
};

// One listed master format or design sheet.
struct TBeObj
{
    qint16 AttaFlag = 0;
    QString AttaKubn;
    qint16 AttaEdab = 0;
    QString StartYmd;
    QString QuitYmd;
    QString MasterName;
    QString AttaAttr;
    qint32 AttaCode = 0;
    qint32 DelCount = 0;
    qint32 AttaOrder = 0;
    QString WorkName;
    QString Spare;
    // The kind belongs to the row's work item.
    bool Referenced = false;
};

class TBeSelModel
{
public:
    // Row: the summary row worked for (nil: none); Attachments: its code list, changed in
    // place; Changed receives the codes touched.
    TBeSelModel(TDbZQ &db, const TSkRowObj *row, TSkParm &parm, int mode, QStringList &attachments,
                QStringList &changed);

    int Mode() const { return m_mode; }
    const TSkRowObj *Row() const { return m_row; }
    TSkParm &Parm() const { return m_parm; }
    std::vector<TBeObj> Entries;

    // Fills the list for the mode and marks the referenced kinds.
    void Setup();
    QString Caption() const;
    QString OkCaption() const;
    QString CancelCaption() const;
    QString ItemCaption(int index) const;

    // A new sheet from a master format, connected to the row; its code, 0 when none was made.
    qint32 Create(int index);
    void Connect(int index);
    void Disconnect(int index);
    // The uses of a sheet: the open tables' rows and every other stored reference of the
    // design.
    int CountUses(int index) const;
    // Deletes the sheet's record and its entry.
    void Delete(int index);

private:
    void ListMasterSheets(TDbTblTool &tool);
    void ListWorkSheets(TDbTblTool &tool);
    void MarkReferencedKinds(TDbTblTool &tool);
    bool AcceptsCode(qint32 code) const;
    qint32 CreateSheet(const TBeObj &master);

    TDbZQ &m_db;
    const TSkRowObj *m_row;
    TSkParm &m_parm;
    int m_mode;
    QStringList &m_attachments;
    QStringList &m_changed;
};

// What a table does with the codes a selection in Mode touched for its row GridRow: a created or
// connected sheet is used, a disconnected one no longer by the row, a deleted one by none.
void ApplyChangedSheets(TDbZQ &db, TSkParm &parm, int gridRow, int mode,
                        const QStringList &changed);

// The references to an attached sheet stored in the design's tree rows and breakdown lines,
// those of the open tables' rows and lines (in Parm) left out.
int StoredAttachmentUses(TDbTblTool &tool, const TSkParm &parm, qint32 code);

} // namespace zq
