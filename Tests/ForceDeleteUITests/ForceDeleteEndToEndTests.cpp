/*
 * Deletes a real temporary tree through ForceDeleteModel with the system's own file environment
 * and operations, to prove the parts work together outside the fakes. The test builds a folder and
 * a document with a sidecar, adds both to the model, waits for diagnosis, chooses the sidecar,
 * runs, and then checks the model's account against the disk. Work comes back through the
 * ManualScheduler, so each wait goes through settleUntil, and the related files may be read only
 * after the scan has ended.
 */
#include "DirarIvezuzIri/SystemDeletionOperations.h"
#include "DirarIvezuzIri/SystemFileEnvironment.h"
#include "DirarIvezuzIri/SystemRelatedFileEnvironment.h"
#include "ForceDeleteTestSupport.h"
#include "ForceDeleteUI/ForceDeleteModel.h"
#include "Platform/FileSystem/DiskImages.h"
#include "Platform/FileSystem/ProcessControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel::testing {
namespace {

// Creates the parent folders first, because QFile::open does not. The file is closed when it
// leaves scope, so the contents are on disk before the model looks. A failed ASSERT here leaves
// only this helper, not the calling test.
void write(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The model over the running system's file environment and operations, on a real tree.
TEST(ForceDeleteEndToEnd, DeletesAFolderAndADocumentWithTheSidecarChosenForIt) {
    // Declared first, so it outlives the model and removes whatever a failed run leaves behind.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("proje"));
    for (int index = 0; index < 40; ++index) {
        write(folder + QStringLiteral("/kaynak/dosya-%1.txt").arg(index), "içerik");
    }
    // A link out of the item is removed, never followed.
    const QString outside = root.filePath(QStringLiteral("dışarıda.txt"));
    write(outside, "kalmalı");
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/bağ")));
    const QString document = root.filePath(QStringLiteral("rapor.pdf"));
    const QString sidecar = root.filePath(QStringLiteral("rapor.bak"));
    write(document, "%PDF");
    write(sidecar, "yedek");

    ManualScheduler scheduler;
    TestHelper helper;
    RecordedUsage usage;
    ForceDeleteModel model(
        scheduler, std::make_shared<SystemFileEnvironment>(),
        std::make_shared<SystemRelatedFileEnvironment>(),
        std::make_shared<SystemDeletionOperations>(
            PrivilegedRemover{},
            SystemDeletionServices{&ProcessControl::system(), &DiskImages::system()}),
        helper.client);
    const QUrl folderURL = QUrl::fromLocalFile(folder);
    const QUrl documentURL = QUrl::fromLocalFile(document);
    model.add({folderURL, documentURL});
    // Waits for the document's related scan as well, since related stays incomplete until
    // isScanningRelated drops.
    ASSERT_TRUE(settleUntil(scheduler, [&] {
        return !model.isDiagnosing() && !model.items().at(1).isScanningRelated;
    }));
    EXPECT_EQ(model.items().at(0).blocker, std::nullopt);
    // A copy, so it keeps the state from before the toggle and the run.
    const ForceDeleteItem withSidecar = model.items().at(1);
    ASSERT_EQ(withSidecar.related.size(), 1);
    EXPECT_EQ(withSidecar.related.at(0).url, QUrl::fromLocalFile(sidecar));
    // A same-named sibling is only offered; the user chooses it.
    EXPECT_TRUE(withSidecar.selectedRelated.isEmpty());
    model.toggleRelated(withSidecar.related.at(0), withSidecar);

    model.run();
    ASSERT_TRUE(settleUntil(
        scheduler, [&] { return !model.isRunning(); }, 20000));
    EXPECT_TRUE(model.items().at(0).outcome.is<ForceDeleteOutcome::Done>());
    EXPECT_TRUE(model.items().at(1).outcome.is<ForceDeleteOutcome::Done>());
    EXPECT_EQ(model.items().at(1).relatedDone, QSet<QUrl>{QUrl::fromLocalFile(sidecar)});
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(document));
    EXPECT_FALSE(QFileInfo::exists(sidecar));
    EXPECT_TRUE(QFileInfo::exists(outside));
    // Two items, both done. The last 0 shows that the chosen sidecar no longer counts once its
    // item is done.
    EXPECT_EQ(model.summary(), (ForceDeleteSummary{2, 0, 0, 2, 0, 0}));
}

} // namespace
} // namespace orvel::testing
