/*
 * Builds the starting records: a default ProjectState with one field overridden.
 */
#include "document/NewProject.h"

namespace tarvelo {

ProjectState newProjectState() {
    ProjectState state;
    state.view.snapGridSize = 1.0;
    return state;
}

} // namespace tarvelo
