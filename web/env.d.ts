declare const __API_BASE__: string;
declare const __GATEWAY_URL__: string;
