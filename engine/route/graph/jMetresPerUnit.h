// The ground length of one chart unit, which turns the graph's road lengths (chart units) into
// metres for route lengths, side penalties and the driven-road log.
#pragma once

class jChart;

// Metres per chart unit of a chart: its projection's scale over 1000 x pixels per millimetre;
// 0 when the chart has no usable projection.
double MetresPerChartUnit(const jChart& chart);
