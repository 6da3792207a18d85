// Writes the release page's index.html smaller, for the page's folder
// (packaging/Web.cmake, through project1_minify_page in cmake/JsTools.cmake):
//
//   node tools/js/minify_page.mjs INPUT.html OUTPUT.html
//
// Its inline scripts are minified by terser (names mangled inside their own
// functions, strings in single quotes), its style sheets lose their comments
// and the spaces around their punctuation, and the white space between two
// tags goes. Everything else (the tags, their attributes, the text) is kept
// as it is. Exits 1 with a message when a script does not parse.

import {readFileSync, writeFileSync} from 'node:fs';
import {minify} from 'terser';

const [input, output] = process.argv.slice(2);
if (!input || !output) {
    console.error('usage: node minify_page.mjs INPUT.html OUTPUT.html');
    process.exit(2);
}

// The style sheet's declarations keep their meaning: only comments and the
// spaces next to braces, colons, semicolons and commas go (a space before a
// colon stays, since it may part a selector from a pseudo-class).
const style = (css) =>
    css
        .replace(/\/\*[\s\S]*?\*\//g, '')
        .replace(/\s+/g, ' ')
        .replace(/\s*([{};,])\s*/g, '$1')
        .replace(/:\s+/g, ':')
        .replace(/;}/g, '}')
        .trim();

const script = async (code) => {
    const result = await minify(code, {
        ecma: 2020,
        compress: {passes: 2},
        mangle: true,
        format: {quote_style: 1},
    });
    return result.code;
};

// Markup between the scripts and style sheets: without comments, and
// without the white space between two tags (its ends lie next to the tags
// of a script or style sheet).
const markup = (html) =>
    html
        .replace(/<!--[\s\S]*?-->/g, '')
        .replace(/>\s+</g, '><')
        .replace(/^\s+(?=<|$)/, '')
        .replace(/(^|>)\s+$/, '$1');

const page = readFileSync(input, 'utf8');
const parts = [];
let at = 0;
for (const m of page.matchAll(/(<(script|style)(\s[^>]*)?>)([\s\S]*?)(<\/\2>)/g)) {
    const [whole, open, tag, attributes, body, close] = m;
    parts.push(markup(page.slice(at, m.index)));
    at = m.index + whole.length;
    if (tag === 'style') {
        parts.push(open + style(body) + close);
    } else if (/\ssrc=/.test(attributes ?? '') || body.trim() === '') {
        parts.push(whole);
    } else {
        try {
            parts.push(open + (await script(body)) + close);
        } catch (error) {
            console.error(`${input}: an inline script does not parse: ${error.message}`);
            process.exit(1);
        }
    }
}
parts.push(markup(page.slice(at)));
writeFileSync(output, parts.join('') + '\n');
