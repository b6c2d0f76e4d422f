#include "OrvelUI/Actions/ForceDeleteActions.h"

#include "SubsystemSeams/ForceDeleteSeam.h"

#include <QUrl>

namespace orvel {

ActionSource forceDeleteActions(ForceDeleteSeam& forceDelete) {
    return [&forceDelete] {
        return ActionList{
            {QStringLiteral("forceDelete"),
             QStringLiteral("as"),
             false,
             {},
             [&forceDelete](const QVariant& parameter) -> ActionResult {
                 QList<QUrl> items;
                 for (const QString& path : parameter.toStringList()) {
                     if (!path.isEmpty()) {
                         items.append(QUrl::fromLocalFile(path));
                     }
                 }
                 forceDelete.present(items);
                 return {};
             },
             StartVariable{"ORVEL_DEBUG_FORCEDELETE", StartVariable::paths("1"), 1, true}}};
    };
}

} // namespace orvel
