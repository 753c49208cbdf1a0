#pragma once

#include "common/grid/GridDataSource.h"
#include "common/grid/GridWidget.h"
#include "common/ui/MessageBox.h"
#include "common/ui/UiTesting.h"
#include "report_editor/logic/TemplateDocument.h"
#include "report_editor/windows/EditorMainWindow.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// Tests of 版式台 through its main window: an installed data directory, and the user's config and data
// folders (preferences, file type) in temporary folders of their own.
class EditorTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(xdg.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        m_oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
        qputenv("XDG_DATA_HOME", dataHome().toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configHome());
    }

    void TearDown() override
    {
        delete window.data();
        WindowTest::TearDown();
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
        qputenv("XDG_DATA_HOME", m_oldData);
    }

    QString configHome() const { return xdg.path() + QStringLiteral("/config"); }
    QString dataHome() const { return xdg.path() + QStringLiteral("/share"); }

    // Starts the editor as the program does, with these command-line arguments.
    EditorMainWindow* start(const QStringList& arguments = {})
    {
        window = new EditorMainWindow(arguments);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // The data window opens once the main window is on the screen.
        EXPECT_TRUE(QTest::qWaitFor([this] { return window->positionsPanel() != nullptr; }));
        return window;
    }

    // Ends the editor through 退出; the window is gone afterwards when nothing stopped it.
    void exitEditor()
    {
        trigger(EditorCommand::Exit);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void trigger(EditorCommand command)
    {
        QAction* action = window->action(command);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
    }

    GridSheet& sheet() { return window->dataSource()->sheet(); }

    // Types `text` into a cell as the user does (F2, the text, Enter).
    void type(int row, int column, const QString& text)
    {
        GridWidget* grid = window->grid();
        grid->setGridCursor(row, column);
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = grid->viewport()->findChild<QLineEdit*>(QStringLiteral("gridCellEditor"));
        ASSERT_NE(editor, nullptr);
        // QTest types ASCII only; the text goes in as an input method would put it.
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const auto& m : ui::testing::shownMessages())
            texts << m.text;
        return texts;
    }

    QTemporaryDir xdg;
    QPointer<EditorMainWindow> window;

private:
    QByteArray m_oldConfig;
    QByteArray m_oldData;
};
