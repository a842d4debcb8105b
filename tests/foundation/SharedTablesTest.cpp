/*
 * Checks tables that other code shares: the update messages, the list of database versions and the
 * owning record lists. The messages have two wordings, switched for the whole process by
 * SelectUpdateMessages, while the version table is only read and searched. The list test covers
 * which records AddNew creates and how they behave when others are deleted.
 */
#include "ZqTest.h"
#include "foundation/DBVersions.h"
#include "foundation/RecordLists.h"
#include "foundation/SharedTexts.h"

#include <gtest/gtest.h>

using namespace zq;

TEST(SharedTexts, RevisionModeSwitchesEveryTextAndBack)
{
    QStringList update;
    // Keeps the wording in force at the start, which the test compares with the other wording and
    // with the one after switching back.
    for (int i = 0; i < UpdateMsgCount; ++i)
        update << UpdateMessage(TUpdateMsg(i));
    EXPECT_EQ(update.at(int(TUpdateMsg::RunFailed)), u"更新処理は異常終了しました。");
    EXPECT_EQ(update.at(int(TUpdateMsg::DiffListNode)),
              u"%s以下のツリーの更新差分リストを作成します。\r\nよろしいですか？");

    SelectUpdateMessages(false);
    for (int i = 0; i < UpdateMsgCount; ++i) {
        EXPECT_NE(UpdateMessage(TUpdateMsg(i)), update.at(i)) << i;
        EXPECT_FALSE(UpdateMessage(TUpdateMsg(i)).isEmpty());
    }
    EXPECT_EQ(UpdateMessage(TUpdateMsg::RevisionCount), u"変更回数を%s回目にします。");
    EXPECT_EQ(UpdateMessage(TUpdateMsg::DoneMarker), u"(設計書変更済み)");

    // Needed for more than the check: the choice is process-wide, and later tests would otherwise
    // see the other wording.
    SelectUpdateMessages(true);
    for (int i = 0; i < UpdateMsgCount; ++i)
        EXPECT_EQ(UpdateMessage(TUpdateMsg(i)), update.at(i)) << i;
    EXPECT_EQ(SpecialItemCodePrefix, u"WYB");
    EXPECT_EQ(NumberColumnHeading, u"No.");
}

TEST(DBVersions, TableRowsAndLookups)
{
    const auto list = DBVerList();
    ASSERT_EQ(list.size(), 49u);
    EXPECT_EQ(list[0].Number, 0x202401u);
    EXPECT_EQ(list[0].Version, u"2024.01");
    EXPECT_EQ(list[0].ExportHeader, u"ZQ System Export Version 2024.01");
    EXPECT_EQ(list[0].ShortName, u"Ver2024.01");
    // the number spells the version text's digits, except the 2.03 patches and the second 2.01
    for (size_t i = 0; i < list.size(); ++i) {
        QString digits = list[i].Version;
        // The digits are read as hexadecimal, so "2024.01" becomes "202401" and must equal
        // 0x202401.
        digits.remove(u'.');
        const bool patch = list[i].Version.startsWith(u"2.03.");
        if (!patch && list[i].Version != u"2.02" && list[i].Version != u"2.03" &&
            list[i].Version != u"2.01") {
            EXPECT_EQ(list[i].Number, digits.toUInt(nullptr, 16)) << i;
        }
        if (patch) {
            // The 2.03 patches share one number, so a number alone cannot tell them apart.
            EXPECT_EQ(list[i].Number, 0x21000u);
        }
        if (i > 0) { // newest first
            // Equal neighbours are allowed because of these shared numbers.
            EXPECT_LE(list[i].Number, list[i - 1].Number) << i;
        }
    }
    EXPECT_EQ(list[46].ExportHeader, u"ZQ System Export Version 2.02.00");
    EXPECT_EQ(list[47].ExportHeader, u"ZQ System Export Version 2.01.06");
    EXPECT_EQ(list[48].ExportHeader, u"ZQ System Export Version 2.01.05");
    EXPECT_EQ(list[21].ShortName, u"Ver2006.03");
    EXPECT_EQ(list[22].ShortName, u"Ver5.03");
    EXPECT_EQ(list[33].ShortName, u"Ver3.0");
    EXPECT_EQ(list[35].ShortName, QString());

    EXPECT_EQ(FindDBVersionByNumber(0x50300), 22);
    // For a shared number the search gives row 40, although "2.03.02", which has the same number,
    // is row 43 when searched by text.
    EXPECT_EQ(FindDBVersionByNumber(0x21000), 40);
    EXPECT_EQ(FindDBVersionByNumber(0x12345), -1);
    EXPECT_EQ(FindDBVersionByText(QStringLiteral("2.03.02")), 43);
    EXPECT_EQ(FindDBVersionByHeader(QStringLiteral("ZQ System Export Version 2.01.05")), 48);
    // The header has to match in full: the stored ones end in "2.01.05" or "2.01.06", so the
    // shorter text finds nothing.
    EXPECT_EQ(FindDBVersionByHeader(QStringLiteral("ZQ System Export Version 2.01")), -1);
}

TEST(RecordLists, AddNewAndOwnership)
{
    TTrObjList nodes;
    // The list owns the new record and hands out a plain pointer, which the caller must not
    // delete.
    TTrObj *node = nodes.AddNew();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(nodes.Count(), 1);
    EXPECT_EQ(node->LsList, nullptr);
    EXPECT_EQ(node->TrXml, nullptr);
    TTrObj *full = nodes.AddNew();
    full->LsList = std::make_unique<TLsObjOwnList>();
    full->LsList->Add(std::make_unique<TLsObj>());
    full->TrXml = std::make_unique<TXMLTag>();
    nodes.Delete(0);
    EXPECT_EQ(nodes.Count(), 1);
    // Deleting the first record moves the second to index 0 but not in memory, so the pointer
    // taken earlier still refers to it.
    EXPECT_EQ(nodes[0], full);
    nodes.Clear();
    EXPECT_EQ(nodes.Count(), 0);

    TTrUndoList trUndo;
    TLsUndoList lsUndo;
    trUndo.AddNew()->Action = 3;
    lsUndo.AddNew()->Values[6] = 9;
    EXPECT_EQ(trUndo[0]->Action, 3);
    EXPECT_EQ(lsUndo[0]->Values[6], 9);
    TLsObjList sheets;
    TIDXList index;
    // These two list types create no records themselves: AddNew returns null and the count stays
    // at 0.
    EXPECT_EQ(sheets.AddNew(), nullptr);
    EXPECT_EQ(index.AddNew(), nullptr);
    EXPECT_EQ(sheets.Count() + index.Count(), 0);
}
