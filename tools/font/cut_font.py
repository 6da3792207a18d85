#!/usr/bin/env python3
"""Cuts a TrueType font down to the glyphs of the given characters, for the
build (assets/CMakeLists.txt): python3 cut_font.py SOURCE CHARACTERS OUTPUT.

Whatever draws and places those glyphs stays as it was, so that a text of
those characters is drawn exactly as from the whole font: the hinting
(glyph programs, fpgm, prep, cvt, gasp), the OpenType layout (GPOS, which
HarfBuzz reads on the desktop) and the old kern table (which FreeType alone
reads, on Windows and the web). The .notdef glyph keeps its box, so a
character left out shows as one.

The subsetter drops a layout feature whose lookups lost every glyph. For
kerning that changes what HarfBuzz does: where a script's kern feature is
gone, it falls back to the old kern table and kerns pairs the whole font's
GPOS does not. So a kern feature the cut took away comes back, empty.
"""

import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables


def lang_systems(gpos):
    """(script tag, language tag or None, LangSys) of every script in the table."""
    for record in gpos.ScriptList.ScriptRecord:
        if record.Script.DefaultLangSys is not None:
            yield record.ScriptTag, None, record.Script.DefaultLangSys
        for lang in record.Script.LangSysRecord:
            yield record.ScriptTag, lang.LangSysTag, lang.LangSys


def feature_tags(gpos, lang_sys):
    return {gpos.FeatureList.FeatureRecord[i].FeatureTag for i in lang_sys.FeatureIndex}


def keep_kern_features(source, cut):
    """Gives each script and language of the cut font that kerned in the
    source font an empty kern feature when the cut took its own away."""
    if "GPOS" not in source or "GPOS" not in cut:
        return
    before = source["GPOS"].table
    after = cut["GPOS"].table
    kerned = {(script, lang) for script, lang, ls in lang_systems(before) if "kern" in feature_tags(before, ls)}
    for script, lang, lang_sys in lang_systems(after):
        if (script, lang) not in kerned or "kern" in feature_tags(after, lang_sys):
            continue
        feature = otTables.Feature()
        feature.FeatureParams = None
        feature.LookupListIndex = []
        feature.LookupCount = 0
        record = otTables.FeatureRecord()
        record.FeatureTag = "kern"
        record.Feature = feature
        records = after.FeatureList.FeatureRecord
        # Feature records stay in the order of their tags.
        at = next((i for i, r in enumerate(records) if r.FeatureTag > "kern"), len(records))
        records.insert(at, record)
        for _, _, other in lang_systems(after):
            other.FeatureIndex = [i + 1 if i >= at else i for i in other.FeatureIndex]
            if other.ReqFeatureIndex != 0xFFFF and other.ReqFeatureIndex >= at:
                other.ReqFeatureIndex += 1
        lang_sys.FeatureIndex = sorted(lang_sys.FeatureIndex + [at])
        lang_sys.FeatureCount = len(lang_sys.FeatureIndex)
        after.FeatureList.FeatureCount = len(records)


def main(argv):
    if len(argv) != 4:
        print("usage: cut_font.py SOURCE CHARACTERS OUTPUT", file=sys.stderr)
        return 2
    source_path, text, output = argv[1:]
    options = subset.Options()
    options.layout_features = ["*"]
    options.legacy_kern = True
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]  # the font editor's time stamps
    try:
        font = subset.load_font(source_path, options)
        source = TTFont(source_path)
    except Exception as error:
        print(f"cut_font.py: cannot read the font {source_path}: {error}", file=sys.stderr)
        return 1
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    missing = sorted(c for c in set(text) if ord(c) not in font.getBestCmap())
    if missing:
        print(f"cut_font.py: {source_path} has no glyph for {''.join(missing)!r}", file=sys.stderr)
        return 1
    keep_kern_features(source, font)
    subset.save_font(font, output, options)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
