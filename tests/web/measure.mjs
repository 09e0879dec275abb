// Measures the form as the browser draws it. Runs in the page (passed to
// page.evaluate), so it refers to nothing outside itself.
export function measureForm() {
    const form = document.getElementById("Form1");
    const frame = form.getBoundingClientRect();
    const page = document.documentElement;
    // The size of the text as drawn, in CSS px: the width of the first
    // ideograph (a full-width character is one em wide in the Japanese
    // gothics), or twice that of the first half-width character; this sees a
    // minimum font size that the computed style does not show.
    function drawnSize(element) {
        const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
            const text = node.textContent;
            for (let i = 0; i < text.length; ++i) {
                if (text[i].trim() === "" || /[↑\u3000]/u.test(text[i])) {
                    continue;
                }
                const range = document.createRange();
                range.setStart(node, i);
                range.setEnd(node, i + 1);
                const width = range.getBoundingClientRect().width;
                return text.charCodeAt(i) < 0x2000 || (text.charCodeAt(i) >= 0xff61 && text.charCodeAt(i) <= 0xff9f) ? 2 * width : width;
            }
        }
        return null;
    }
    const controls = {};
    for (const element of form.children) {
        if (element.hidden) {
            continue;
        }
        const box = element.getBoundingClientRect();
        controls[element.id] = {
            box: [box.left - frame.left, box.top - frame.top, box.width, box.height],
            left: box.left,
            right: box.right,
            bottom: box.bottom,
            cut: element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight,
            fontSize: parseFloat(getComputedStyle(element).fontSize),
            drawnSize: drawnSize(element),
        };
    }
    return {
        order: Object.keys(controls), // as in the markup (a driver's JSON may reorder keys)
        reflow: form.classList.contains("reflow"),
        form: [frame.width, frame.height],
        viewportWidth: page.clientWidth,
        scrollWidth: page.scrollWidth,
        controls,
    };
}

// WCAG's contrast ratio of two "rgb(…)" or "rgba(…)" colours (opaque).
export function contrast(first, second) {
    const luminance = (colour) => {
        const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((channel) => {
            const c = Number(channel) / 255;
            return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
}

// Each visible control's text and background colour, the background taken
// from the nearest ancestor that has one. Runs in the page.
export function coloursOfControls() {
    const opaque = (colour) => !/^rgba\(.*,\s*0\)$/.test(colour) && colour !== "transparent";
    const colours = {};
    for (const element of document.getElementById("Form1").children) {
        if (element.hidden) {
            continue;
        }
        let background = "rgb(255, 255, 255)";
        for (let at = element; at; at = at.parentElement) {
            const colour = getComputedStyle(at).backgroundColor;
            if (opaque(colour)) {
                background = colour;
                break;
            }
        }
        colours[element.id] = { text: getComputedStyle(element).color, background };
    }
    return colours;
}
