function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/** A plain page for the links opened from mails in the browser. `bodyHtml` is trusted markup. */
export function page(title: string, bodyHtml: string): string {
  return `<!doctype html>
<html lang="pt-BR"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)} — Murvela</title>
<style>body{font-family:system-ui,sans-serif;background:#1e1f24;color:#e8e8ea;max-width:420px;margin:64px auto;padding:0 16px}
input,button{font:inherit;padding:8px;margin:4px 0;width:100%;box-sizing:border-box}</style></head>
<body><h1>${escapeHtml(title)}</h1>${bodyHtml}</body></html>`;
}

export function paragraph(text: string): string {
  return `<p>${escapeHtml(text)}</p>`;
}

export function resetForm(secret: string): string {
  return `<form method="post" action="/api/auth/reset-password">
<input type="hidden" name="token" value="${escapeHtml(secret)}">
<input type="password" name="newPassword" placeholder="Senha nova" minlength="8" required autofocus>
<button type="submit">Trocar a senha</button></form>`;
}
