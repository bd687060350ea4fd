#pragma once
// The dimension marks and tags of each template job's picture, made from the page's values and the
// section just built from them. The list's order is the drawing order.
#include "engine/generated_section.h"
#include "templates/TemplateJobs.h"
#include "templates/TemplateMark.h"

#include <vector>

namespace tarvelo {

std::vector<TemplateMark> roadEmbankmentMarks(const TemplateValues &values,
                                              const slope_stability::GeneratedSection &section);
std::vector<TemplateMark> excavationMarks(const TemplateValues &values,
                                          const slope_stability::GeneratedSection &section);
std::vector<TemplateMark> fillMarks(const TemplateValues &values, const slope_stability::GeneratedSection &section);
std::vector<TemplateMark> retainingWallMarks(const TemplateValues &values,
                                             const slope_stability::GeneratedSection &section);
std::vector<TemplateMark> pilingWallMarks(const TemplateValues &values,
                                          const slope_stability::GeneratedSection &section);
// Both dams; `zoned` is the job's own flag, never a page value.
std::vector<TemplateMark> earthDamMarks(const TemplateValues &values, const slope_stability::GeneratedSection &section,
                                        bool zoned);
std::vector<TemplateMark> riverBankMarks(const TemplateValues &values,
                                         const slope_stability::GeneratedSection &section);
std::vector<TemplateMark> riverBankPilesMarks(const TemplateValues &values,
                                              const slope_stability::GeneratedSection &section);
std::vector<TemplateMark> riverBankDeckMarks(const TemplateValues &values,
                                             const slope_stability::GeneratedSection &section);
std::vector<TemplateMark> riverBankGabionMarks(const TemplateValues &values,
                                               const slope_stability::GeneratedSection &section);

} // namespace tarvelo
