#!/usr/bin/python3
"""Warm frames of Monaco drawn by Mapnik, the peer of bench_frame's BM_MonacoFrame.

Draws the same OpenStreetMap extract at the same view as bench_frame (480x640 pixels, 8 pixels
a millimetre, centred on Port Hercule) at 1:5 000, 1:25 000 and 1:100 000: land, water, green
and built-up areas, roads by class with casings, railways, buildings, and street and place names.
The map object is rendered once to load its data, then again and again (the warm frame); the
CPU time per frame is printed as JSON lines, one per scale and way of drawing names: with them,
and without any text (no street or place names), the frame set beside bench_frame's
BM_MonacoFrameNoNames. Most of this peer's frame with names is its label search, so the figure
without names is the one that compares the drawing itself.

The data is converted once with ogr2ogr (gdal-bin) into GeoJSON files in Mercator metres in a
scratch folder, which Mapnik's GeoJSON plugin holds in memory with a spatial index, as our
charts are projected and indexed ahead of drawing. Not used by the build, the tests or CI.

    /usr/bin/python3 bench/peers/mapnik_frame.py [--osm FILE] [--scratch DIR] [--frames N]
                                                 [--names on|off|both]
"""

import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import time
from xml.sax.saxutils import escape

import mapnik

WIDTH, HEIGHT = 480, 640
PIXELS_PER_MM = 8.0  # FrameRenderer's default: 4 per 240 pixels of the shorter side
LATITUDE, LONGITUDE = 43.7340, 7.4230  # bench_frame's Monaco centre
SCALES = (5000, 25000, 100000)
EARTH_RADIUS = 6378137.0

# (layer, file, SQL over the OSM driver's layer)
LAYERS = (
    ("areas", "areas.geojson",
     "SELECT landuse, leisure, \"natural\", amenity, name FROM multipolygons "
     "WHERE building IS NULL AND (landuse IS NOT NULL OR leisure IS NOT NULL "
     "OR \"natural\" IS NOT NULL OR amenity = 'parking')"),
    ("buildings", "buildings.geojson",
     "SELECT building FROM multipolygons WHERE building IS NOT NULL"),
    ("lines", "lines.geojson",
     "SELECT highway, railway, waterway, name, other_tags FROM lines "
     "WHERE highway IS NOT NULL OR railway IS NOT NULL OR waterway IS NOT NULL "
     "OR other_tags LIKE '%\"natural\"=>\"coastline\"%'"),
    ("places", "places.geojson",
     "SELECT place, name FROM points WHERE place IS NOT NULL AND name IS NOT NULL"),
)

# Road classes, lesser first so greater roads are drawn over them: (highway values, core
# colour, casing colour, width in mm at 1:5 000, least scale denominator drawn).
ROADS = (
    (("footway", "path", "cycleway", "steps", "pedestrian", "track", "bridleway"),
     "#fa8072", None, 0.25, 10000),
    (("service",), "#ffffff", "#bbbbbb", 0.5, 25000),
    (("residential", "unclassified", "living_street", "road"), "#ffffff", "#999999", 0.9, 60000),
    (("tertiary", "tertiary_link"), "#ffffb3", "#8f8f5a", 1.1, 200000),
    (("secondary", "secondary_link"), "#f7c57f", "#a37b48", 1.2, 200000),
    (("primary", "primary_link"), "#fcd6a4", "#a06b00", 1.4, 0),
    (("trunk", "trunk_link", "motorway", "motorway_link"), "#f9b29c", "#c24e6b", 1.5, 0),
)
AREAS = (
    ("[landuse] = 'residential'", "#e0dfdf"),
    ("[landuse] = 'commercial' or [landuse] = 'retail'", "#f2dad9"),
    ("[landuse] = 'industrial' or [landuse] = 'railway'", "#ebdbe8"),
    ("[landuse] = 'grass' or [leisure] = 'park' or [leisure] = 'garden'"
     " or [landuse] = 'forest' or [natural] = 'wood' or [natural] = 'scrub'", "#c8facc"),
    ("[natural] = 'beach'", "#fff1ba"),
    ("[leisure] = 'pitch' or [leisure] = 'stadium' or [leisure] = 'sports_centre'", "#aae0cb"),
    ("[amenity] = 'parking'", "#eeeeee"),
    ("[natural] = 'water' or [landuse] = 'basin' or [landuse] = 'reservoir'", "#aad3df"),
)


def convert(osm, scratch):
    """The GeoJSON files, made by ogr2ogr unless they are there already."""
    os.makedirs(scratch, exist_ok=True)
    for _, name, sql in LAYERS:
        path = os.path.join(scratch, name)
        if os.path.exists(path):
            continue
        if shutil.which("ogr2ogr") is None:
            sys.exit("ogr2ogr (gdal-bin) is needed once to convert %s" % osm)
        subprocess.run(["ogr2ogr", "-f", "GeoJSON", "-t_srs", "EPSG:3857", "-sql", sql,
                        path + ".part", osm], check=True)
        os.replace(path + ".part", path)


def mm(value_mm, scale):
    """A width given in mm at 1:5 000, in pixels, shrinking gently as the map zooms out."""
    shrink = max(0.35, (5000.0 / scale) ** 0.35)
    return max(0.6, value_mm * shrink * PIXELS_PER_MM / 2.0)


def line_rule(filter_text, colour, width):
    return ('<Rule><Filter>%s</Filter><LineSymbolizer stroke="%s" stroke-width="%.2f" '
            'stroke-linecap="round" stroke-linejoin="round"/></Rule>'
            % (escape(filter_text), colour, width))


def road_filter(values):
    return " or ".join("[highway] = '%s'" % v for v in values)


def style(name, rules):
    return '<Style name="%s">%s</Style>' % (name, "".join(rules))


def layer(name, path, styles):
    return ('<Layer name="%s" srs="epsg:3857">%s<Datasource><Parameter name="type">geojson'
            '</Parameter><Parameter name="file">%s</Parameter></Datasource></Layer>'
            % (name, "".join("<StyleName>%s</StyleName>" % s for s in styles), escape(path)))


def text_rule(filter_text, face, size, colour, placement):
    return ('<Rule><Filter>%s</Filter><TextSymbolizer face-name="%s" size="%d" fill="%s" '
            'halo-fill="#ffffff" halo-radius="1.5" placement="%s">[name]</TextSymbolizer></Rule>'
            % (escape(filter_text), face, size, colour, placement))


def build_map(scratch, scale, names_on=True):
    # The land is the background; areas and buildings (close up) over it.
    area_rules = []
    for filter_text, colour in AREAS:
        area_rules.append('<Rule><Filter>%s</Filter><PolygonSymbolizer fill="%s"/></Rule>'
                          % (escape(filter_text), colour))
    building_rules = ['<Rule><PolygonSymbolizer fill="#d9d0c9"/></Rule>']
    # Casings in one style and cores in another: every casing lies under every core.
    casings, cores = [], []
    for values, core, casing, width, upto in ROADS:
        if upto and scale > upto:
            continue
        core_px = mm(width, scale)
        if casing is not None:
            casings.append(line_rule(road_filter(values), casing, core_px + 2.0))
        cores.append(line_rule(road_filter(values), core, core_px))
    cores.append(line_rule("[railway] = 'rail' or [railway] = 'light_rail'", "#707070",
                           mm(0.4, scale)))
    cores.append(line_rule("[waterway]", "#aad3df", mm(0.4, scale)))
    cores.append(line_rule("[other_tags].match('.*natural.=>.coastline.*')", "#7fb2c2", 1.0))
    # Names at about the size ours are drawn (a street's some 2 mm high, a place's 3.5 mm):
    # the roads' up to 1:25 000, the paths' up to 1:8 000, as ours.
    names = []
    if names_on and scale <= 25000:
        named = [v for values, _, _, _, upto in ROADS if upto != 10000 or scale <= 8000
                 for v in values]
        names.append(text_rule("[name] and (%s)" % road_filter(named), "DejaVu Sans Book", 18,
                               "#404040", "line"))
    places = [text_rule("[name]", "DejaVu Sans Book", 28, "#202020", "point")] if names_on else []

    xml = ('<?xml version="1.0" encoding="utf-8"?>'
           '<Map srs="epsg:3857" background-color="#f2efe9">'
           + style("areas", area_rules) + style("buildings", building_rules)
           + style("casings", casings) + style("cores", cores) + style("names", names)
           + style("places", places)
           + layer("areas", os.path.join(scratch, "areas.geojson"), ["areas"])
           # Buildings only close up, as ours: a layer not drawn is not read.
           + (layer("buildings", os.path.join(scratch, "buildings.geojson"), ["buildings"])
              if scale <= 25000 else "")
           + layer("roads", os.path.join(scratch, "lines.geojson"),
                   ["casings", "cores", "names"])
           + (layer("places", os.path.join(scratch, "places.geojson"), ["places"])
              if names_on else "")
           + '</Map>')
    m = mapnik.Map(WIDTH, HEIGHT)
    mapnik.load_map_from_string(m, xml)

    # The view: 480x640 pixels of 1/8 mm at 1:scale on the ground, centred as bench_frame's.
    ground_per_pixel = scale / PIXELS_PER_MM / 1000.0  # metres on the ground
    mercator_per_pixel = ground_per_pixel / math.cos(math.radians(LATITUDE))
    cx = EARTH_RADIUS * math.radians(LONGITUDE)
    cy = EARTH_RADIUS * math.log(math.tan(math.pi / 4 + math.radians(LATITUDE) / 2))
    half_w = WIDTH / 2.0 * mercator_per_pixel
    half_h = HEIGHT / 2.0 * mercator_per_pixel
    m.zoom_to_box(mapnik.Box2d(cx - half_w, cy - half_h, cx + half_w, cy + half_h))
    return m


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--osm", default=os.path.join(
        here, "..", "..", "..", "shared", "testdata", "osm", "monaco.osm.pbf"))
    parser.add_argument("--scratch", default="/tmp/ortnav-mapnik-monaco")
    parser.add_argument("--frames", type=int, default=50, help="warm frames per scale")
    parser.add_argument("--scales", type=int, nargs="*", default=list(SCALES))
    parser.add_argument("--names", choices=("on", "off", "both"), default="both",
                        help="frames with names, without them, or both (default)")
    parser.add_argument("--png", help="write each scale's frame to PNG+scale.png "
                        "(PNG+scale-nonames.png without names)")
    args = parser.parse_args()
    convert(os.path.abspath(args.osm), args.scratch)

    ways = {"on": (True,), "off": (False,), "both": (True, False)}[args.names]
    for scale in args.scales:
        for names_on in ways:
            m = build_map(args.scratch, scale, names_on)
            image = mapnik.Image(WIDTH, HEIGHT)
            mapnik.render(m, image)  # the data is read and indexed by the first frame
            times = []
            for _ in range(args.frames):
                start = time.process_time()
                mapnik.render(m, image)
                times.append(time.process_time() - start)
            times.sort()
            if args.png:
                image.save("%s%d%s.png" % (args.png, scale, "" if names_on else "-nonames"), "png")
            print(json.dumps({"scale": scale, "names": names_on, "frames": args.frames,
                              "median_ms": round(1000 * times[len(times) // 2], 3),
                              "min_ms": round(1000 * times[0], 3)}), flush=True)


if __name__ == "__main__":
    main()
