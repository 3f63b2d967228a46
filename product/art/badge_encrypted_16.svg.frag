<g>
    <path d="M12 7.5 C13 8 14.5 8.5 15.5 8.5 V11.5 C15.5 13.5 14 15 12 15.8 C10 15 8.5 13.5 8.5 11.5 V8.5 C9.5 8.5 11 8 12 7.5 Z"
          fill="#17a396" stroke="#0a4f48"/>
    <rect x="10.5" y="11" width="3" height="1.2" fill="#ffffff"/>
    <circle cx="10.5" cy="11.6" r="1.3" fill="#ffffff"/>
  </g>
