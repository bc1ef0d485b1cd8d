#pragma once

// InitGraph: prepares a chart for every use of the graph window. It applies the graph template
// when one exists and otherwise the built-in chart settings, then sets the subset and point
// counts, the null value, the X range and the annotation hot spots, and empties the data.
//
// Templates: the user's (written by "Graph Option" and the Y-axis dialog) lives in the data
// folder, template/graph.ghf; a template shipped in the program folder, template/graph.ghf, is
// read when the user has none. Without either the built-in settings are the shipped default.

#include <QString>

namespace plat {
class ChartState;
class ChartWidget;
} // namespace plat

namespace kavex {

// Where the program writes the template: <data folder of kavex>/template/graph.ghf.
QString userTemplatePath();
// The template shipped with the program: <program folder>/template/graph.ghf.
QString shippedTemplatePath();
// The template InitGraph reads: the user's when it exists, else the shipped one when it
// exists, else empty.
QString templatePathToRead();

// The built-in chart settings (four stacked axes of a quarter height each, T1..T4 in blue, aqua,
// lime and fuchsia on black with a green dotted grid, date-time X labelled "Time"), and for
// axes 0..subsets-1 an empty label and the manual Y scale minY..maxY.
void applyBuiltInChartSettings(plat::ChartState& chart, int subsets, float maxY, float minY);

// maxX and minX are date-times; minX 0 leaves the X scaling as the template or the chart had it.
// Without any template the user is told where one would be read from (each time, so that a new
// user learns how to keep a chart's look) and the built-in settings are used. A template that
// cannot be read is reported and the built-in settings are used instead.
void InitGraph(plat::ChartWidget* graph, int subsets, float maxY, float minY, double maxX,
               double minX, int points);

} // namespace kavex
