// Runs every file of a fuzz target's named seed corpus through that target, so the
// hostile files (and every crash once found) are checked on each test run with the
// target's own invariants. A broken invariant aborts the test.

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

class ReplaySeeds : public QObject {
    Q_OBJECT
private slots:
    void seed_data();
    void seed();
};

void ReplaySeeds::seed_data() {
    QTest::addColumn<QString>("path");
    QDir folder(QStringLiteral(TROVELA_SEED_DIR));
    const auto files = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY2(!files.isEmpty(), "the seed corpus is empty");
    for (const auto& file : files) {
        QTest::newRow(qPrintable(file.fileName())) << file.filePath();
    }
}

void ReplaySeeds::seed() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    static_cast<std::size_t>(bytes.size())),
             0);
}

QTEST_GUILESS_MAIN(ReplaySeeds)
#include "replay_seeds.moc"
