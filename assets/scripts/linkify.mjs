// The program's part of the module ":/assets/scripts/autolinker.mjs": the
// build places it after the library, which defines the class Autolinker at
// module level. One linker with fixed options serves every call.
const linker = new Autolinker({
    urls: { schemeMatches: true, ipV4Matches: true, tldMatches: false },
    email: false,
    phone: false,
    mention: false,
    hashtag: false,
    stripPrefix: false,
    stripTrailingSlash: false,
    newWindow: false,
    truncate: { length: 0, location: 'end' },
    className: '',
});

export function linkify(text) {
    return linker.link(text);
}
