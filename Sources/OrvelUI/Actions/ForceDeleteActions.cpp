/*
 * Offers one action that turns a list of path strings into file URLs and hands them to the
 * force-delete seam, which is held by reference and has to outlive the source.
 */
#include "OrvelUI/Actions/ForceDeleteActions.h"

#include "SubsystemSeams/ForceDeleteSeam.h"

#include <QUrl>

namespace orvel {

ActionSource forceDeleteActions(ForceDeleteSeam& forceDelete) {
    return [&forceDelete] {
        return ActionList{{.name = QStringLiteral("forceDelete"),
                           .parameterType = QStringLiteral("as"),
                           .activate = [&forceDelete](const QVariant& parameter) -> ActionResult {
                               QList<QUrl> items;
                               for (const QString& path : parameter.toStringList()) {
                                   // An empty string would become an empty URL, an item that names
                                   // no file.
                                   if (!path.isEmpty()) {
                                       items.append(QUrl::fromLocalFile(path));
                                   }
                               }
                               // Called for an empty list too: the start text "1" is read as no
                               // paths and still gets here.
                               forceDelete.present(items);
                               return {};
                           },
                           .startVariable = StartVariable{.name = "ORVEL_DEBUG_FORCEDELETE",
                                                          .read = StartVariable::paths("1"),
                                                          .delay = 1,
                                                          .needsStatusItem = true}}};
    };
}

} // namespace orvel
