/*
 * Checks the About window from outside: its texts for three language codes, its window type and
 * control positions, and how Enter and Escape dismiss it. Controls are looked up by object name,
 * so renaming one in the window breaks these tests. For the text and key checks, Qt Test runs the
 * _data slot first and then the slot of the same name once per row. A new window is built for
 * every run, so no state passes between them.
 */
#include "window/about_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace trovela;

namespace {

// A missing label yields a text naming it, so the comparison in the caller fails with that name
// instead of dereferencing null.
QString labelText(QWidget* window, const char* name) {
    auto* label = window->findChild<QLabel*>(name);
    return label ? label->text() : QString("<missing %1>").arg(name);
}

} // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void textsByLanguage_data();
    void textsByLanguage();
    void toolWindowWithControlsInPlace();
    void enterAndEscapeCloseAndDelete_data();
    void enterAndEscapeCloseAndDelete();
};

void AboutWindowTest::textsByLanguage_data() {
    QTest::addColumn<char>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("description");
    QTest::newRow("r") << 'r' << "О программе Trovela"
                       << "Версия 1.3"
                       << "Trovela - редактор и просмоторщик check.bin файлов игры MAFIA.";
    QTest::newRow("e") << 'e' << "About Trovela"
                       << "Version 1.3"
                       << "Trovela - Reader-Editor check.bin files of MAFIA.";
    QTest::newRow("f") << 'f' << "A propos de Trovela"
                       << "Version 1.3"
                       << "Trovela - Editeur de fichier check.bin de MAFIA.";
}

void AboutWindowTest::textsByLanguage() {
    QFETCH(char, code);
    QFETCH(QString, caption);
    QFETCH(QString, version);
    QFETCH(QString, description);
    AboutWindow window(code);
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(labelText(&window, "lblTitle"), QString("Trovela"));
    QCOMPARE(labelText(&window, "lblVersion"), version);
    QCOMPARE(labelText(&window, "op"), description);
    // The author and contact lines are build settings, the same in every language; the
    // contact line is empty unless the build is given an address.
    QCOMPARE(labelText(&window, "Label1"), QStringLiteral(TROVELA_AUTHOR_LINE));
    QCOMPARE(labelText(&window, "Label2"), QStringLiteral(TROVELA_CONTACT_LINE));
    QCOMPARE(window.findChild<QPushButton*>("cmdOK")->text(), QString("OK"));
}

void AboutWindowTest::toolWindowWithControlsInPlace() {
    AboutWindow window('e');
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.objectName(), QString("frmAbout"));
    QCOMPARE(window.size(), QSize(331, 150));
    QVERIFY(!window.isModal());
    QVERIFY(window.parent() == nullptr);
    const auto flags = window.windowFlags();
    // The mask cuts the flags down to the window type, which is then compared whole: Qt::Tool
    // shares bits with Qt::Window and Qt::Dialog, so a plain bit test would pass for those too.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(window.minimumSize() != window.maximumSize());
    auto* icon = window.findChild<QLabel*>("picIcon");
    QCOMPARE(icon->geometry(), QRect(16, 16, 32, 32));
    QCOMPARE(icon->pixmap().size(), QSize(32, 32));
    QCOMPARE(window.findChild<QLabel*>("op")->geometry(), QRect(70, 56, 259, 38));
    QCOMPARE(window.findChild<QLabel*>("Label2")->geometry(), QRect(72, 128, 257, 17));
    QCOMPARE(window.findChild<QPushButton*>("cmdOK")->geometry(), QRect(232, 120, 84, 23));
    // The contact line runs level with OK: its text must end before the button does.
    auto* contact = window.findChild<QLabel*>("Label2");
    // 232 is the left edge of OK checked above. With the label starting at 72, the text must be
    // narrower than 160 pixels.
    QVERIFY2(contact->x() + contact->fontMetrics().horizontalAdvance(contact->text()) < 232,
             qPrintable(contact->text()));
}

void AboutWindowTest::enterAndEscapeCloseAndDelete_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void AboutWindowTest::enterAndEscapeCloseAndDelete() {
    QFETCH(int, key);
    // On the heap because the window deletes itself after closing; QPointer turns null when that
    // happens.
    QPointer<AboutWindow> window = new AboutWindow('e');
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::keyClick(window, static_cast<Qt::Key>(key));
    QVERIFY(!window || !window->isVisible());
    // Deletion may come later than the hiding, so this keeps running the event loop until the
    // pointer clears or the wait times out.
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(AboutWindowTest)
#include "about_window.moc"
