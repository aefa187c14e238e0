#include "TestSupport.h"
#include "core/workspace/FolderSetup.h"
#include "core/workspace/FoodTableLocation.h"
#include "gui/common/Prompt.h"
#include "gui/planner/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <memory>

// Every command of the main window opens its window, modally except the calendar, or shows its
// document, or ends the program.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT

public slots:
    void openUrl(const QUrl& url) { m_opened.append(url); }

private slots:
    void init();
    void cleanup();
    void commandsOpenTheirWindows_data();
    void commandsOpenTheirWindows();
    void documentsOpenInTheViewer_data();
    void documentsOpenInTheViewer();
    void documentWithoutViewerNamesItsFile_data();
    void documentWithoutViewerNamesItsFile();
    void calendarIsSingleAndModeless();
    void closingTheMainWindowLeavesTheCalendar();
    void calendarTakesInputBesideModalWindows();
    void foodTableServerKeptForTheNextStart();
    // Runs after every test that opens a modal window: once the program has quit, none opens.
    void exitEndsWithoutAsking_data();
    void exitEndsWithoutAsking();
    void missingFoodTableGivesMessageNotWindow();
    void startersGivenNutrientsAreSaidOnce();

private:
    void trigger(const QString& name);
    // Opens the calendar from the View menu; the calendar window shown, or null.
    QWidget* openCalendar();

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<MainWindow> m_window;
    QList<QUrl> m_opened;
};

void TestMainWindowCommands::init()
{
    Prompt::setAnswering(true);
    m_folder = std::make_unique<TestFolder>();
    m_folder->createFoods({ foodRow(QStringLiteral("Apple"), QStringLiteral("1 medium"), { QStringLiteral("95") }) });
    m_workspace = m_folder->workspace();
    m_window = std::make_unique<MainWindow>(*m_workspace);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_opened.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
}

void TestMainWindowCommands::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != m_window.get() && window->objectName() == QStringLiteral("ViewCalendar")) {
            delete window;
        }
    }
    m_window.reset();
    m_folder.reset();
}

void TestMainWindowCommands::trigger(const QString& name)
{
    if (auto* button = m_window->findChild<QPushButton*>(name)) {
        QTest::mouseClick(button, Qt::LeftButton);
        return;
    }
    auto* action = m_window->findChild<QAction*>(name);
    QVERIFY2(action, qPrintable(name));
    action->trigger();
}

void TestMainWindowCommands::commandsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("user name") << "Command1"
                               << "UserName"
                               << "User Name";
    QTest::newRow("totals") << "Command9"
                            << "CalculateTotals"
                            << "Calculate Totals";
    QTest::newRow("quick help") << "HelpEdit"
                                << "PlatewellHelp"
                                << "Platewell Help";
    QTest::newRow("conversion") << "servconvinfo"
                                << "convinfo"
                                << "Conversion Information";
    QTest::newRow("food editor") << "EditFoodList"
                                 << "FoodEdit"
                                 << "Edit Food List";
    QTest::newRow("food grid") << "ViewFoodProps"
                               << "GridView"
                               << "View Food Properties";
    QTest::newRow("copy files") << "mnuItemCopyFiles"
                                << "ChangeFolder"
                                << "Change Folder Setting";
    QTest::newRow("import foods") << "mnuItemImportFoods"
                                  << "ImportFoods"
                                  << "Import Foods";
    QTest::newRow("food table on a server") << "mnuItemFoodTableServer"
                                            << "FoodTableServer"
                                            << "Food Table on a Server";
    QTest::newRow("targets") << "mnuItemTargets"
                             << "Targets"
                             << "Targets";
    QTest::newRow("licence") << "MnuItemLicense"
                             << "License"
                             << "License Agreement";
    QTest::newRow("about") << "MnuItemAbout"
                           << "About"
                           << "Platewell";
}

void TestMainWindowCommands::commandsOpenTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QString seenName;
    QString seenCaption;
    bool blocksMain = false;
    const MealPlan before = m_workspace->plan().plan();
    whenModal([&](QWidget* modal) {
        seenName = modal->objectName();
        seenCaption = modal->windowTitle();
        blocksMain = modal->isModal() && QApplication::activeModalWidget() == modal;
        modal->close();
    });
    trigger(command);
    QCOMPARE(seenName, window);
    QCOMPARE(seenCaption, caption);
    QVERIFY(blocksMain);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(m_workspace->plan().plan(), before);
    QVERIFY(m_window->isVisible());
}

void TestMainWindowCommands::documentsOpenInTheViewer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("document");
    QTest::newRow("manual") << "MnuItemManual"
                            << "PWmanual.pdf";
    QTest::newRow("nutritive values") << "MnuItemNVoF"
                                      << "Nutritive Value of Foods.pdf";
}

void TestMainWindowCommands::documentsOpenInTheViewer()
{
    QFETCH(QString, command);
    QFETCH(QString, document);
    // The document is missing from this folder: the viewer is asked all the same.
    trigger(command);
    trigger(command);
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(m_opened.first(), QUrl::fromLocalFile(m_folder->dataFolder() + QLatin1Char('/') + document));
    QVERIFY(Prompt::shown().isEmpty());
}

void TestMainWindowCommands::documentWithoutViewerNamesItsFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("document");
    QTest::newRow("manual by F1") << "F1"
                                  << "PWmanual.pdf";
    QTest::newRow("nutritive values") << "MnuItemNVoF"
                                      << "Nutritive Value of Foods.pdf";
}

// With no viewer to start (the offscreen desktop has none), the message says where the document
// is and what would open it.
void TestMainWindowCommands::documentWithoutViewerNamesItsFile()
{
    QFETCH(QString, command);
    QFETCH(QString, document);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    if (command == QLatin1String("F1")) {
        QTest::keyClick(m_window.get(), Qt::Key_F1);
    } else {
        trigger(command);
    }
    QCOMPARE(Prompt::shown().size(), 1);
    const QString text = Prompt::shown().first().text;
    QVERIFY2(text.contains(m_folder->dataFolder() + QLatin1Char('/') + document), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("PDF viewer")), qPrintable(text));
}

QWidget* TestMainWindowCommands::openCalendar()
{
    trigger(QStringLiteral("mnuItemCalendar"));
    QWidget* calendar = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("ViewCalendar") && window->isVisible()) {
            calendar = window;
        }
    }
    return calendar;
}

void TestMainWindowCommands::calendarIsSingleAndModeless()
{
    QWidget* calendar = openCalendar();
    QVERIFY(calendar);
    QVERIFY(!QApplication::activeModalWidget());
    auto* month = calendar->findChild<QCalendarWidget*>(QStringLiteral("MonthView1"));
    month->setCurrentPage(2024, 3);
    // The main window still takes input while the calendar is open.
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("Breakfast_Add")), Qt::LeftButton);
    trigger(QStringLiteral("mnuItemCalendar"));
    int calendars = 0;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        calendars += window->objectName() == QStringLiteral("ViewCalendar") && window->isVisible();
    }
    QCOMPARE(calendars, 1);
    QCOMPARE(month->monthShown(), 3);
}

// A modal window blocks the main window only: the calendar beside it still takes a click, sent
// through its window as the desktop would send it. The main window does not.
void TestMainWindowCommands::calendarTakesInputBesideModalWindows()
{
    QWidget* calendar = openCalendar();
    QVERIFY(calendar);
    QVERIFY(QTest::qWaitForWindowExposed(calendar));
    bool calendarClosed = false;
    bool mainWindowTookClick = false;
    whenModal([&](QWidget* modal) {
        auto* mainButton = m_window->findChild<QPushButton*>(QStringLiteral("Command1"));
        QSignalSpy mainClicks(mainButton, &QPushButton::clicked);
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {},
            mainButton->mapTo(m_window.get(), mainButton->rect().center()));
        mainWindowTookClick = !mainClicks.isEmpty();
        // The calendar deletes itself once closed.
        QPointer<QWidget> open = calendar;
        auto* close = calendar->findChild<QPushButton*>(QStringLiteral("Command1"));
        QTest::mouseClick(calendar->windowHandle(), Qt::LeftButton, {}, close->mapTo(calendar, close->rect().center()));
        calendarClosed = !open || !open->isVisible();
        modal->close();
    });
    trigger(QStringLiteral("Command9"));
    QVERIFY(calendarClosed);
    QVERIFY(!mainWindowTookClick);
}

void TestMainWindowCommands::closingTheMainWindowLeavesTheCalendar()
{
    trigger(QStringLiteral("mnuItemCalendar"));
    m_window->close();
    QVERIFY(!m_window->isVisible());
    bool calendarOpen = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        calendarOpen = calendarOpen || (window->objectName() == QStringLiteral("ViewCalendar") && window->isVisible());
    }
    QVERIFY(calendarOpen);
}

void TestMainWindowCommands::exitEndsWithoutAsking_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("button") << "Command10";
    QTest::newRow("menu") << "mnuItemExit";
}

void TestMainWindowCommands::exitEndsWithoutAsking()
{
    QFETCH(QString, command);
    trigger(QStringLiteral("mnuItemCalendar"));
    addToMeal(m_workspace->plan(), MealPlan::Breakfast, QStringLiteral("unsaved"), QStringLiteral(" 1"));
    trigger(command);
    QVERIFY(!m_window->isVisible());
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }
    QVERIFY(Prompt::shown().isEmpty());
}

void TestMainWindowCommands::missingFoodTableGivesMessageNotWindow()
{
    m_window.reset();
    QFile::remove(m_folder->databasePath());
    m_window = std::make_unique<MainWindow>(*m_workspace);
    Prompt::clearShown();
    bool opened = false;
    QPointer<QTimer> watch = whenModal([&opened](QWidget* modal) {
        opened = true;
        modal->close();
    });
    trigger(QStringLiteral("EditFoodList"));
    QTest::qWait(50);
    delete watch;
    QVERIFY(!opened);
    QCOMPARE(Prompt::shown().size(), 1);
    QVERIFY(Prompt::shown().first().text.contains(QStringLiteral("foods.db")));
}

// The address typed is kept in the folder's settings for the next start; one with a password is
// said under the box and the window stays, and emptying the box gives the foods.db back.
void TestMainWindowCommands::foodTableServerKeptForTheNextStart()
{
    const QString address = QStringLiteral("postgresql://ann@db.clinic/foods");
    const auto typeAndAccept = [](const QString& text, bool* stayed) {
        whenModal([text, stayed](QWidget* modal) {
            auto* box = modal->findChild<QLineEdit*>(QStringLiteral("ServerAddress"));
            box->setText(QStringLiteral("postgresql://ann:secret@db.clinic/foods"));
            QTest::keyClick(box, Qt::Key_Return);
            auto* problem = modal->findChild<QLabel*>(QStringLiteral("ServerAddressProblem"));
            *stayed = modal->isVisible() && !problem->isHidden() && !problem->text().contains(QLatin1String("secret"));
            box->setText(text);
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    bool stayed = false;
    typeAndAccept(address, &stayed);
    trigger(QStringLiteral("mnuItemFoodTableServer"));
    QVERIFY(stayed);
    QCOMPARE(FoodTableLocation::savedAddress(m_folder->path()), address);
    QVERIFY(Prompt::shown().constLast().text.contains(QLatin1String("db.clinic")));
    // The table this run plans from stays the same.
    QCOMPARE(m_workspace->foods().location(), m_folder->databasePath());
    typeAndAccept(QString(), &stayed);
    trigger(QStringLiteral("mnuItemFoodTableServer"));
    QCOMPARE(FoodTableLocation::savedAddress(m_folder->path()), QString());
    QVERIFY(Prompt::shown().constLast().text.contains(QLatin1String("foods.db")));
}

QTEST_MAIN(TestMainWindowCommands)
#include "TestMainWindowCommands.moc"

void TestMainWindowCommands::startersGivenNutrientsAreSaidOnce()
{
    m_window.reset();
    m_folder->createStarterFoods();
    int added = 0;
    QString error;
    QVERIFY2(FolderSetup::prepare(m_folder->path(), &error, &added), qPrintable(error));
    m_workspace->setStartersGivenNutrients(added);
    Prompt::clearShown();
    m_window = std::make_unique<MainWindow>(*m_workspace);
    QCOMPARE(m_window->statusBar()->currentMessage(),
        QStringLiteral("Added nutrients to %1 starter foods.").arg(QLocale().toString(7878)));
    QVERIFY(Prompt::shown().isEmpty());
    // A window opened again in the same run does not say it again.
    m_window = std::make_unique<MainWindow>(*m_workspace);
    QVERIFY(m_window->statusBar()->currentMessage().isEmpty());
}
